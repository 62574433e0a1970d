#pragma once
// What one motion step of the characters works on, and what it leaves for the rest of the
// client: the step reads and moves the model (the tile map, GameScr's lists, the records of
// the world, the pace) and queues what must reach the server or the interface as intents,
// in the order they arose. The game layer carries them out after the step.
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace kvo {

class TileMap;
class MapState;
class World;
class Pace;

// The own character's position report (-7): in the air, x, and y when it changed.
struct MoveReport {
  bool inAir = false;
  int16_t x = 0;
  std::optional<int16_t> y;
};

namespace intent {
// The own charge ends (skill_not_focus 3).
struct CancelCharge {};
// The own character walked or jumped into an exit: the map change (or the training map's
// exit) is asked for and the keys are cleared; a walk also shows the wait.
struct LeaveMap {
  bool offline = false;
  bool fromWalk = false;
};
// The held keys let go (a jump hit a ceiling).
struct ClearKeyHold {};
// The own walk to a point ended; the tap marker goes.
struct WalkEnded {};
// The own walk arrived: its command runs (once; it was taken from the character).
struct Arrived {
  std::function<void()> command;
};
// The own skill animation reached its hit: the attack on the current focus leaves.
struct Attack {};
}  // namespace intent

using Intent = std::variant<MoveReport, intent::CancelCharge, intent::LeaveMap,
                            intent::ClearKeyHold, intent::WalkEnded, intent::Arrived, intent::Attack>;
using Intents = std::vector<Intent>;

struct StepContext {
  const TileMap& tileMap;
  MapState& map;
  World& world;
  Pace& pace;
  Intents& intents;
  int32_t gameTick = 0;
  // The part of the map in view, left edge and width (sounds of runners in sight).
  int32_t viewX = 0, viewW = 0;
  // The dispatch is held (a teleport under way): no position report leaves.
  bool dispatchHeld = false;
};

// The own character's position report when one is due: not while the map changes, the
// dispatch is held, it teleports or stands above the map, nor for an unchanged position.
// Taking one marks the position as reported, pays the flight's mana (1% of the base MP, 2%
// in monkey form, not below 0, unless mounted) and counts it for the movement report.
std::optional<MoveReport> takeMoveReport(World& world, MapState& map, const TileMap& tm,
                                         bool dispatchHeld);

}  // namespace kvo
