#include "world/Waypoint.h"

#include "shell/Command.h"
#include "shell/Main.h"
#include "world/MapState.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "protocol/MapLoader.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// Commands outlive the exit when the map changes under them (a label tapped late, a walk
// still under way): they hold the exit weakly and do nothing once it is gone.
class WaypointListener : public IActionListener {
 public:
  explicit WaypointListener(std::weak_ptr<Waypoint> w) : waypoint_(std::move(w)) {}
  void perform(int32_t idAction, const std::any& p) override {
    if (auto w = waypoint_.lock()) w->perform(idAction, p);
  }

 private:
  std::weak_ptr<Waypoint> waypoint_;
};

}  // namespace

std::shared_ptr<Command> Waypoint::makeCommand(int32_t action) {
  auto listener = std::make_shared<WaypointListener>(weak_from_this());
  return std::make_shared<Command>(main_, "", listener.get(), action, std::any(listener));
}

Waypoint::Waypoint(Main& main, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY,
                   bool isEnter, bool isOffline)
    : minX(minX), minY(minY), maxX(maxX), maxY(maxY), isEnter(isEnter), isOffline(isOffline),
      main_(main) {}

std::shared_ptr<Waypoint> Waypoint::create(Main& main, int16_t minX, int16_t minY, int16_t maxX,
                                           int16_t maxY, bool isEnter, bool isOffline,
                                           const std::string& name) {
  auto w = std::make_shared<Waypoint>(main, minX, minY, maxX, maxY, isEnter, isOffline);
  if (w->isDropped()) return nullptr;
  w->addLabel(name);
  main.tileMap().vGo.addElement(w);
  return w;
}

bool Waypoint::isDropped() const {
  const TileMap& tm = main_.tileMap();
  const int map = tm.mapID;
  if ((map == 21 || map == 22 || map == 23) && minX < 25) return true;
  if (isOffline) {
    // Each race's home map keeps only its own race's exit to the private map.
    const int gender = main_.world().myCharz()->cgender;
    if ((map == 0 && gender != 0) || (map == 7 && gender != 1) || (map == 14 && gender != 2))
      return true;
  }
  return tm.isInAirMap() && minY >= 151;
}

void Waypoint::addLabel(const std::string& name) {
  const TileMap& tm = main_.tileMap();
  int x = 0, y = 0, action = ACTION_WALK;
  if (tm.isInAirMap() || tm.mapID == 47) {
    x = (minX + maxX) / 2;
    y = minX < 101 ? maxY - 48 : maxY - 24;
  } else if (!isEnter && !isOffline) {
    x = minX;
    y = minY - 24;
  } else {
    action = ACTION_GO;
    if (tm.isTrainingMap()) {
      x = minX;
      y = minY - 16;
    } else {
      x = (minX + maxX) / 2;
      y = minY == 0 ? minY + 32 : minY - 16;
    }
  }
  popup = std::make_shared<PopUp>(name, x, y);
  popup->command = makeCommand(action);
  popup->isWayPoint = true;
  popup->isPaint = false;
  main_.popUps().addPopUp(popup);
}

void Waypoint::perform(int32_t idAction, const std::any& /*p*/) {
  if (idAction == ACTION_WALK) {
    main_.mapState().auto_ = 0;
    const int32_t y = minY + 24 < maxY ? (minY + maxY) / 2 : maxY;
    walkTo((minX + maxX) / 2, y);
  } else if (idAction == ACTION_GO) {
    goThrough();
  }
}

void Waypoint::walkTo(int32_t x, int32_t y) {
  auto me = main_.world().myCharz();
  me->currentMovePoint = MovePoint{x, y, 0, 0};
  me->hasCurrentMovePoint = true;
  me->cdir = x < me->cx ? -1 : 1;
  main_.service().charMove();
}

void Waypoint::goThrough() {
  main_.mapState().auto_ = 0;
  World& world = main_.world();
  if (main_.mapLoader().isInEnterOfflinePoint()) {
    main_.service().charMove();
    main_.gameCanvas().startWaitDlg();
    main_.service().getMapOffline();
    world.ischangingMap = true;
  } else if (main_.mapLoader().isInEnterOnlinePoint()) {
    main_.service().charMove();
    main_.service().requestChangeMap();
    world.ischangingMap = true;
    world.isLockKey = true;
    main_.gameCanvas().clearKeyHold();
    main_.gameCanvas().clearKeyPressed();
    main_.gameCanvas().startWaitDlg();
  } else {
    walkTo((minX + maxX) / 2, maxY);
    world.myCharz()->endMovePointCommand = makeCommand(ACTION_GO);
  }
}

}  // namespace kvo
