/*
 * Builds ground items in one of two states: status 1 with the end point on the start, which
 * update() leaves alone, or status 0, which update() moves.
 */
#include "world/ItemMap.h"

namespace kvo {

ItemMap::ItemMap(int32_t playerId_, int32_t itemMapID_, std::shared_ptr<const ItemTemplate> t,
                 int32_t x_, int32_t y_, int32_t r_)
    : itemMapID(itemMapID_), template_(std::move(t)), x(x_), y(y_), xEnd(x_), yEnd(y_),
      playerId(playerId_), status(1), r(r_) {}

ItemMap::ItemMap(int32_t itemMapID_, std::shared_ptr<const ItemTemplate> t, int32_t x_, int32_t y_,
                 int32_t xEnd_, int32_t yEnd_)
    : itemMapID(itemMapID_), template_(std::move(t)), x(x_), y(y_), xEnd(xEnd_), yEnd(yEnd_),
      status(0) {}

}  // namespace kvo
