// The own character walking to a point: the tail of its step (map bounds, exits, position
// reports, steering by run, hop or flight, arrival and its command).
#include <algorithm>
#include <cstdlib>

#include "world/Char.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t MAP_EDGE = 10;        // the own character keeps this far from the sides
constexpr int32_t REPORT_DISTANCE = 69;  // |dx| + |dy| past this is reported while walking

bool isSurface(const TileMap& tm, int32_t x, int32_t y) {
  return tm.tileTypeAt(x, y, TileMap::T_TOP);
}

}  // namespace

void Char::checkPerformEndMovePointAction(StepContext& ctx) {
  if (!endMovePointCommand) return;
  // Taken before it runs, so it runs once even when it sets a new point and command.
  std::function<void()> command = std::move(endMovePointCommand);
  endMovePointCommand = nullptr;
  ctx.intents.emplace_back(intent::Arrived{std::move(command)});
}

void Char::updateMeTail(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  if (auto focus = charFocus.lock(); focus && !ctx.map.vCharInMap.contains(focus)) charFocus.reset();
  if (cx < MAP_EDGE) {
    cx = MAP_EDGE;
    cvx = 0;
  }
  if (tm.pxw > 0 && cx > tm.pxw - MAP_EDGE) {
    cx = tm.pxw - MAP_EDGE;
    cvx = 0;
  }
  if (!ctx.world.ischangingMap && isInWaypoint(tm)) {
    requestExit(ctx, true);
    return;
  }
  if (statusMe != A_FALL && std::abs(cx - cxSend) + std::abs(cy - cySend) > REPORT_DISTANCE &&
      cy - cySend < 1) {
    reportMove(ctx);
  }
  if (isLockMove) hasCurrentMovePoint = false;
  if (hasCurrentMovePoint) steerToMovePoint(ctx);
}

bool Char::blockedAhead(const TileMap& tm) const {
  return cdir == 1 ? tm.tileTypeAt(cx + chw, cy - chh, TileMap::T_LEFT)
                   : tm.tileTypeAt(cx - chw - 1, cy - chh, TileMap::T_RIGHT);
}

void Char::endWalk(StepContext& ctx, bool stand) {
  statusMe = stand ? A_STAND : A_FALL;
  cvx = cvy = 0;
  hasCurrentMovePoint = false;
  ctx.intents.emplace_back(intent::WalkEnded{});
  checkPerformEndMovePointAction(ctx);
}

void Char::steerToMovePoint(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  const MovePoint p = currentMovePoint;
  if (std::abs(cx - p.xEnd) < 17 && std::abs(cy - p.yEnd) <= 16) {
    cx = (cx + p.xEnd) / 2;
    cy = p.yEnd;
    hasCurrentMovePoint = false;
    ctx.intents.emplace_back(intent::WalkEnded{});
    // The position goes out before the arrival's command: that command (a door) asks the
    // server about the place the character now stands in.
    reportMove(ctx);
    checkPerformEndMovePointAction(ctx);
    cvx = cvy = 0;
    if (isSurface(tm, cx, cy)) statusMe = A_STAND;
    else setCharFallFromJump(ctx);
    return;
  }
  cdir = cx < p.xEnd ? 1 : -1;
  const int32_t speed = get_cspeed(ctx.pace, ctx.gameTick);
  if (!isSurface(tm, cx, cy)) {
    if (p.yEnd < cy + 10) {
      statusMe = A_FLY;
      cvy = -5;
      if (std::abs(cy - p.yEnd) < 11) {
        cvy = 0;
        cy = p.yEnd;
      }
      cvx = std::abs(cx - p.xEnd) < 11 ? 0 : cdir * speed;
    } else {
      if (statusMe == A_RUN || statusMe == A_FLY) cvy = 0;
      statusMe = A_FALL;
    }
    if (p.yEnd > cy && blockedAhead(tm)) endWalk(ctx, false);
    return;
  }
  statusMe = A_RUN;
  cvx = cdir * speed;
  cvy = 0;
  if (std::abs(cx - p.xEnd) <= 10) {
    if (cy < p.yEnd) {
      const int32_t x = p.xEnd + chw * cdir;
      if (isSurface(tm, x, cy) || isSurface(tm, x, cy + chh)) {
        endWalk(ctx, true);
        return;
      }
    }
    ctx.map.playSound(WorldEvent::SOUND_JUMP);
    statusMe = A_FLY;
    cx = p.xEnd;
    cvx = 0;
    cvy = -5;
  }
  if (blockedAhead(tm)) {
    statusMe = A_FLY;
    cvx = cdir * speed;
    cvy = -5;
  }
}

}  // namespace kvo
