#pragma once
// An item lying on (or flying to) the ground of the current map.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "world/ItemTemplate.h"

namespace kvo {

class ItemMap {
 public:
  ItemMap() = default;
  // At rest where it lies.
  ItemMap(int32_t playerId, int32_t itemMapID, std::shared_ptr<const ItemTemplate> t, int32_t x,
          int32_t y, int32_t r);
  // Flying from where it dropped to where it lands.
  ItemMap(int32_t itemMapID, std::shared_ptr<const ItemTemplate> t, int32_t x, int32_t y,
          int32_t xEnd, int32_t yEnd);

  int32_t itemMapID = 0;
  std::shared_ptr<const ItemTemplate> template_;
  int32_t x = 0, y = 0;
  int32_t xEnd = 0, yEnd = 0;
  int32_t playerId = -1;  // -1: belongs to nobody
  int8_t status = 0;      // 1 once at rest
  int32_t IdCharMove = -1;
  int32_t countAutoPick = 0;
  int32_t countAura = 0;
  int32_t r = 0;          // pick-up radius of a shared item (owner -2)

  bool belongsToNobody() const { return playerId == -1; }
  // The game screen's step: a dropped item closes in on where it lands, then lies at rest.
  void update() {
    if (status != 0) return;
    x += (xEnd - x) / 2;
    y += (yEnd - y) / 2;
    if (std::abs(xEnd - x) <= 1 && std::abs(yEnd - y) <= 1) {
      x = xEnd;
      y = yEnd;
      status = 1;
    }
  }
  // Picked up: it flies to that character and is gone when it gets there.
  void setPoint(int32_t toX, int32_t toY) {
    xEnd = toX;
    yEnd = toY;
    status = 0;
  }
};

}  // namespace kvo
