#pragma once
// The game screen's own simple fighting automation, older than the automation features: once
// the player has attacked a monster (MapState::isAutoPlay), every 20th step it keeps the own
// character fed (beans when the bag holds no restorative, a potion at 20 % of HP or KI),
// takes the first living monster of the map as its target, puts the character on it and
// fires the usable skill of the largest cool-down at it. It acts only while canAutoPlay is
// set (the game screen is current) and no zone change it caused is pending (isChangeZone).
#include <cstdint>
#include <memory>

namespace kvo {

class World;
class MapState;
class Service;
class Actions;
class Fighting;
class InputBinder;
class Mob;
struct Skill;

class AutoPlay {
 public:
  static constexpr int32_t EVERY_STEPS = 20;   // the game step runs it on these ticks
  static constexpr int32_t BEANS_EVERY = 150;  // with EVERY_STEPS: beans every 300 ticks
  static constexpr int64_t LOW_PERCENT = 20;   // a potion at or below this share of HP or KI

  AutoPlay(World& world, MapState& map, Service& service, Actions& actions, Fighting& fighting);

  // One run. gameTick: the canvas's; isTouch: the on-screen skill slots are the ones used,
  // else the key slots.
  void run(int32_t gameTick, bool isTouch);

  // The game screen's key pass: a movement action pressed or held switches the auto-play
  // off, whatever the keys then do to the character.
  void stopOnMovement(const InputBinder& input);

  // Runs to wait before the next skill choice: after a skill is fired, one run, so its
  // animation starts before the next choice.
  int32_t timeSkill = 0;

  // The usable skill of the largest cool-down among the slots, in slot order (a later slot
  // wins only with a strictly larger one), or null; null while a skill animation runs.
  // Exposed for the tests of the rule.
  std::shared_ptr<Skill> chooseSkill(bool isTouch) const;

 private:
  bool mayAct() const;
  void feed(int32_t gameTick);
  // Keeps a living monster in focus, the character on it; false without one.
  bool target();
  bool usable(const Skill& skill, bool onScreenSlot) const;

  World& world_;
  MapState& map_;
  Service& service_;
  Actions& actions_;
  Fighting& fighting_;
};

}  // namespace kvo
