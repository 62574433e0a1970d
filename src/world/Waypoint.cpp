/*
 * Builds one exit of the current map, decides whether this client offers it, and only then labels
 * it and files it. Both the drop test and the label position depend on the map's id and kind, so
 * the TileMap must already describe the map the exit belongs to.
 */
#include "world/Waypoint.h"

#include "world/PopUp.h"
#include "world/TileMap.h"

namespace kvo {

Waypoint::Waypoint(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY, bool isEnter,
                   bool isOffline)
    : minX(minX), minY(minY), maxX(maxX), maxY(maxY), isEnter(isEnter), isOffline(isOffline) {}

std::shared_ptr<Waypoint> Waypoint::create(TileMap& tm, PopUpList& popUps, int32_t gender,
                                           int16_t minX, int16_t minY, int16_t maxX, int16_t maxY,
                                           bool isEnter, bool isOffline, const std::string& name) {
  auto w = std::make_shared<Waypoint>(minX, minY, maxX, maxY, isEnter, isOffline);
  if (w->isDropped(tm, gender)) return nullptr;
  w->addLabel(tm, popUps, name);
  tm.vGo.addElement(w);
  return w;
}

bool Waypoint::isDropped(const TileMap& tm, int32_t gender) const {
  const int map = tm.mapID;
  // This holds whatever the exit's flags are, so it comes before the race test, which looks at
  // offline exits only.
  if ((map == 21 || map == 22 || map == 23) && minX < 25) return true;
  if (isOffline) {
    // Each race's home map keeps only its own race's exit to the private map.
    if ((map == 0 && gender != 0) || (map == 7 && gender != 1) || (map == 14 && gender != 2))
      return true;
  }
  return tm.isInAirMap() && minY >= 151;
}

void Waypoint::addLabel(const TileMap& tm, PopUpList& popUps, const std::string& name) {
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
      // An exit touching the top edge gets its label at y 32, since 16 above it would be off the
      // map; with minY 100 it sits at 84.
      y = minY == 0 ? minY + 32 : minY - 16;
    }
  }
  popup = std::make_shared<PopUp>(name, x, y);
  // Works only because create already holds the exit in a shared_ptr. The link back is weak since
  // the exit owns its popup, and two strong links would keep both alive.
  popup->waypoint = weak_from_this();
  popup->action = action;
  popup->isWayPoint = true;
  popup->isPaint = false;
  popUps.addPopUp(popup);
}

}  // namespace kvo
