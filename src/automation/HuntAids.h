#pragma once
// The boss-hunting aids and the go-back trip, as logic over what they read and ask:
// - a boss on the map is a character in the free-fighting mode (cTypePk 5); the line to it and
//   the automatic focus also want a negative char id and a name not beginning with "Đ";
// - the zone sweep ("do NAME", "dbx") asks for one zone after the other until a character
//   whose name holds the boss's name stands in the map;
// - the go-back trip (action 38 while dead) waits, picks up what lies around, travels back to
//   the remembered map and zone, jumps to the remembered place and starts the auto-play. It
//   runs from the frame step, paced by the game clock; it stops when its switch goes off.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "world/Char.h"
#include "world/ItemMap.h"

namespace kvo {

bool isBoss(const Char& c);
// A boss the line and the focus go for.
bool isMarkedBoss(const Char& c);
// The first marked boss of the list, or null.
std::shared_ptr<Char> bossToFocus(const std::vector<std::shared_ptr<Char>>& chars);

class SweepGame {
 public:
  virtual ~SweepGame() = default;
  virtual const std::vector<std::shared_ptr<Char>>& chars() const = 0;
  virtual bool quitHeld() const = 0;  // the q key
  virtual int zoneCount() const = 0;  // 0 while the zone list has not come
  virtual int currentZone() const = 0;
  virtual bool mapLoading() const = 0;
  virtual void openZoneList() = 0;
  virtual void requestChangeZone(int zone) = 0;
  virtual void foundSound() = 0;
  virtual void addInfo(const std::string& text) = 0;
};

// One step of the sweep (every second while isdoBoss): the hub's switch, the boss's name and
// the next zone to ask for.
void DoBoss(SweepGame& game, bool& isdoBoss, const std::string& bossCanDo, int32_t& zoneMacDinh);

class GoBackGame {
 public:
  virtual ~GoBackGame() = default;
  virtual int64_t now() const = 0;
  virtual int mapId() const = 0;
  virtual int zone() const = 0;
  virtual int homeMap() const = 0;  // 21 + gender
  virtual bool magicTreeHasPeas() const = 0;  // not updating and peas on it
  virtual void askMagicTree() = 0;            // magicTree(1): the tree's menu
  virtual void pressConfirm() = 0;            // the confirm key on that menu
  virtual const std::vector<std::shared_ptr<ItemMap>>& items() const = 0;
  virtual void walkTo(int x) = 0;  // cx = x and charMove()
  virtual void pickItem(int32_t itemMapID) = 0;
  virtual void travelTo(int mapId) = 0;  // StartRunToMapId
  virtual void requestChangeZone(int zone) = 0;
  virtual void moveTo(int x, int y) = 0;
  virtual void startAutoPlay() = 0;
};

class GoBackTrip {
 public:
  static constexpr int64_t FIRST_WAIT_MS = 5000, TREE_MENU_MS = 500, TREE_DONE_MS = 1000, ITEM_STEP_MS = 1000,
                           TRAVEL_POLL_MS = 200, ZONE_EVERY_MS = 1000, LAST_WAIT_MS = 2000;
  struct Point {
    int map = 0, zone = 0, x = 0, y = 0;
  };
  void start(const Point& to, int64_t now);
  void stop() { stage_ = Stage::Idle; }
  bool running() const { return stage_ != Stage::Idle; }
  // What it does now ("idle", "wait", "tree", "items", "travel", "zone", "last"), for the dump.
  std::string_view stageName() const;
  const Point& point() const { return to_; }
  // One frame; `switchOn` is isGoBack: the trip ends when it is off.
  void step(GoBackGame& game, bool switchOn);

 private:
  enum class Stage { Idle, Wait, TreeMenu, Items, Travel, Zone, LastWait };
  void after(int64_t ms, Stage next, int64_t now) {
    stage_ = next;
    due_ = now + ms;
  }
  Stage stage_ = Stage::Idle;
  Point to_;
  int64_t due_ = 0;
  size_t item_ = 0;
  bool walked_ = false;  // the current item's walk was made, its pick-up is next
  bool travelAsked_ = false;
};

}  // namespace kvo
