#pragma once
// What the player, the touch controls and the features can make the own character do, on top
// of the requests (Service): walk to a point, use an exit, pick an item up, use an item, fire
// a skill, change zone, travel to a map. Each keeps the game's rules in one place (the
// position report before a map change, the key clearing, the wait notice), so a feature calls
// an action instead of sending requests itself. The motion step's intents are carried out
// here too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "world/MotionStep.h"

namespace kvo {

class World;
class MapState;
class TileMap;
class PopUpList;
class Service;
class GameUi;
class Waypoint;
class ItemMap;
class Item;
struct Skill;
class Mob;
class Char;

class Actions {
 public:
  Actions(World& world, MapState& map, TileMap& tileMap, PopUpList& popUps, Service& service,
          const std::atomic<bool>& dispatchHeld, GameUi& ui);

  // Reports the own position when it changed (-7), under the rules of takeMoveReport.
  void charMove();
  // The own character's move point becomes (x, y), facing it; `onArrival` runs once when the
  // walk gets there. The position is reported first.
  void walkTo(int32_t x, int32_t y, std::function<void()> onArrival = {});
  // A tap on an exit's label, or an arrival at it: ACTION_WALK walks to it; ACTION_GO goes
  // through an entrance the character stands in (alone or shared) and otherwise walks to it
  // and goes through on arrival. Nothing for an exit of a map already left.
  void useExit(const std::shared_ptr<Waypoint>& exit, int32_t action);
  // Picks up a ground item (-20).
  void pickItem(const ItemMap& item);
  // Uses a bag item by its bag position (-43: type 0, from the bag).
  void useItem(const Item& item);
  // The own skill animation reached its hit (`Char.setAttack`): the focused player alone, or
  // else the focused monster alone, is attacked with the selected skill (one request per
  // animation; none for a skill used without a target, nor while the anti-bot question is
  // open), and the skill's cool-down starts.
  void attackAtHit();
  // One character of the anti-bot question's answer, typed or tapped (UTF-8): shown in the
  // input and sent to the server (-85); the server judges the answer.
  void answerAntiBot(const std::string& ch);
  // Asks for another zone of the current map (21).
  void changeZone(int32_t zoneId);
  // Travels to a map the open transport list offers (-91 answer); false when it offers none
  // by that id. Longer journeys belong to route travel.
  bool travelTo(int32_t mapId);

  // Carries out what a motion step queued, in order, and empties the queue.
  void run(Intents& intents);

 private:
  void goThrough(const std::shared_ptr<Waypoint>& exit);

  World& world_;
  MapState& map_;
  TileMap& tileMap_;
  PopUpList& popUps_;
  Service& service_;
  const std::atomic<bool>& dispatchHeld_;
  GameUi& ui_;
};

}  // namespace kvo
