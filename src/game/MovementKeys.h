#pragma once
// The movement keys of the game screen's key pass: what the held and pressed direction keys,
// the fire key, down and "*" do to the own character, by its action state (stand, run, jump,
// fall, fly, attack). The key slots come through the input binder, so the keyboard, the
// phone pad and the touch stick all drive the character through this one table.
//
// Two rules of ours on top of the table:
// - A run the keys started ends at the first step no side key is held (endRunWithoutSideKey):
//   releasing the direction key stops the character, whatever took the keys meanwhile.
// - The diagonals: up-left (slot 1) and up-right (slot 3) jump sideways while standing and
//   while running, and steer and climb in a jump, on every build. Standing, up-right takes
//   the place of the held fire key of the phone pad, so holding fire only fires.
#include <cstdint>

#include "game/InputAction.h"

namespace kvo {

class Actions;
class Char;
class Fighting;
class GameUi;
class InputBinder;
class MapState;
class Pace;
class World;

class MovementKeys {
 public:
  MovementKeys(World& world, MapState& map, Pace& pace, InputBinder& input, Fighting& fighting, Actions& actions,
               GameUi& ui);

  // One pass over the own character at game step `tick`: the row of its action state, then
  // down (a hover drops), "*" (a potion), and the pressed keys are cleared. Nothing while a
  // skill animation runs.
  void pass(int32_t tick);
  // A run of the own character that no walk to a point drives stops when neither side key
  // is held, reporting the position.
  void endRunWithoutSideKey();
  // Report, then a jump with horizontal speed cvx (the position is reported first).
  void setCharJump(int32_t cvx);

 private:
  void standing(Char& me);
  void running(Char& me);
  void jumping(Char& me);
  void falling(Char& me);
  void flying(Char& me);
  void attacking(Char& me);
  // The fire press is used up; the fire itself unless the character is already attacking.
  bool takeFire(Char& me, bool skipWaypoint);
  // The first press toward the other side only turns; true when it turned.
  static bool turn(Char& me, int32_t dir);
  void runFromStand(Char& me, int32_t dir);
  void fallSideways(Char& me, int32_t dir);
  // Report, and a jump (cvy -10, cp1 0) keeping or setting cvx.
  void leap(Char& me);
  void reportIfFar(const Char& me);
  // A diagonal slot held, unless the anti-bot question keeps it.
  bool diagonal(InputAction action) const;
  void stopAutoPlay();
  int32_t speed(const Char& me) const;

  World& world_;
  MapState& map_;
  Pace& pace_;
  InputBinder& in_;
  Fighting& fighting_;
  Actions& actions_;
  GameUi& ui_;
  int32_t tick_ = 0;
};

}  // namespace kvo
