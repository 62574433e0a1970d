#include "world/MotionStep.h"

#include <algorithm>

#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

std::optional<MoveReport> takeMoveReport(World& world, MapState& map, const TileMap& tm,
                                         bool dispatchHeld) {
  const auto me = world.myCharz();
  if (world.ischangingMap || dispatchHeld || me->isTeleport || me->cy < 1) return std::nullopt;
  if (me->cx == me->cxSend && me->cy == me->cySend) return std::nullopt;
  MoveReport report;
  report.inAir = tm.tileTypeAtPixel(me->cx, me->cy) == 0;
  report.x = static_cast<int16_t>(me->cx);
  if (me->cy != me->cySend) report.y = static_cast<int16_t>(me->cy);
  me->cxSend = me->cx;
  me->cySend = me->cy;
  me->cdirSend = me->cdir;
  if (report.inAir && me->canFly && !me->isHaveMount) {
    const int64_t cost = me->cMPGoc * (me->isMonkey ? 2 : 1) / 100;
    me->cMP = std::max<int64_t>(0, me->cMP - cost);
  }
  ++map.tickMove;
  return report;
}

}  // namespace kvo
