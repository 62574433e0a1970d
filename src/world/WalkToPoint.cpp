// The own character walking to a point: the tail of its step (map bounds, exits, position
// reports, steering by run, hop or flight, arrival and its command).
#include <algorithm>
#include <cstdlib>

#include "automation/ModFunc.h"
#include "protocol/Service.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "world/Char.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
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

void Char::checkPerformEndMovePointAction() {
  if (!endMovePointCommand) return;
  // Cleared before it runs, so it runs once even when it sets a new point and command.
  const std::shared_ptr<Command> cmd = std::move(endMovePointCommand);
  endMovePointCommand.reset();
  cmd->performAction();
}

void Char::updateMeTail(Main& main) {
  const TileMap& tm = main.tileMap();
  GameScr& gs = main.gameScr();
  if (auto focus = charFocus.lock(); focus && !main.mapState().vCharInMap.contains(focus)) charFocus.reset();
  if (cx < MAP_EDGE) {
    cx = MAP_EDGE;
    cvx = 0;
  }
  if (tm.pxw > 0 && cx > tm.pxw - MAP_EDGE) {
    cx = tm.pxw - MAP_EDGE;
    cvx = 0;
  }
  if (!main.world().ischangingMap && isInWaypoint(tm)) {
    requestExit(main, true);
    return;
  }
  if (statusMe != A_FALL && std::abs(cx - cxSend) + std::abs(cy - cySend) > REPORT_DISTANCE &&
      cy - cySend < 1) {
    main.service().charMove();
  }
  if (isLockMove) hasCurrentMovePoint = false;
  if (hasCurrentMovePoint) steerToMovePoint(main);
  if (gs.hooks.searchFocus) gs.hooks.searchFocus();
}

bool Char::blockedAhead(const TileMap& tm) const {
  return cdir == 1 ? tm.tileTypeAt(cx + chw, cy - chh, TileMap::T_LEFT)
                   : tm.tileTypeAt(cx - chw - 1, cy - chh, TileMap::T_RIGHT);
}

void Char::endWalk(Main& main, bool stand) {
  statusMe = stand ? A_STAND : A_FALL;
  cvx = cvy = 0;
  hasCurrentMovePoint = false;
  main.gameScr().clickMoving = false;
  checkPerformEndMovePointAction();
}

void Char::steerToMovePoint(Main& main) {
  const TileMap& tm = main.tileMap();
  const MovePoint p = currentMovePoint;
  if (std::abs(cx - p.xEnd) < 17 && std::abs(cy - p.yEnd) <= 16) {
    cx = (cx + p.xEnd) / 2;
    cy = p.yEnd;
    hasCurrentMovePoint = false;
    main.gameScr().clickMoving = false;
    checkPerformEndMovePointAction();
    cvx = cvy = 0;
    if (isSurface(tm, cx, cy)) statusMe = A_STAND;
    else setCharFallFromJump(main);
    main.service().charMove();
    return;
  }
  cdir = cx < p.xEnd ? 1 : -1;
  const int32_t speed = get_cspeed(main);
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
    if (p.yEnd > cy && blockedAhead(tm)) endWalk(main, false);
    return;
  }
  statusMe = A_RUN;
  cvx = cdir * speed;
  cvy = 0;
  if (std::abs(cx - p.xEnd) <= 10) {
    if (cy < p.yEnd) {
      const int32_t x = p.xEnd + chw * cdir;
      if (isSurface(tm, x, cy) || isSurface(tm, x, cy + chh)) {
        endWalk(main, true);
        return;
      }
    }
    main.mapState().playSound(WorldEvent::SOUND_JUMP);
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
