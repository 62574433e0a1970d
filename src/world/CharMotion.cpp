// The motion of every character over the tile grid: standing, running, jumping, flying and
// falling, and the server-driven walk of other characters between their reported points.
#include <algorithm>
#include <cstdlib>

#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "automation/ModFunc.h"
#include "world/Char.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t TILE = 24;
// Speed of a character whose speed the server never sent; without it a walk never ends.
constexpr int32_t DEFAULT_RUN_SPEED = 5;
constexpr int32_t TRAIL_EFFECT = 111;
constexpr int32_t HOVER_BEFORE_FALL = 40;
constexpr int32_t HOVER_LOOK_DOWN = 7;  // points 0, 24, ..., 144 below

bool isSurface(const TileMap& tm, int32_t x, int32_t y) {
  return tm.tileTypeAt(x, y, TileMap::T_TOP);
}

// One queued sound per step is enough however many runners are in view.
void playSoundOnce(MapState& gs, int32_t id) {
  if (!gs.events.empty() && gs.events.back().kind == WorldEvent::Kind::Sound &&
      gs.events.back().id == id) {
    return;
  }
  gs.playSound(id);
}

}  // namespace

void Char::update(Main& main) {
  if (shadowLife > 0) --shadowLife;
  // The own character comes to rest in a fall: it lands, or stands where it is grounded.
  if (me && statusMe == A_NOTHING) statusMe = A_FALL;
  if (!me && (statusMe == A_NOTHING || statusMe == A_STAND)) updateMovePoints(main);
  switch (statusMe) {
    case A_STAND: updateCharStand(main); break;
    case A_RUN: updateCharRun(main); break;
    case A_JUMP: updateCharJump(main); break;
    case A_FALL: updateCharFall(main); break;
    case A_FLY: updateCharFly(main); break;
    default: break;
  }
  if (!me) return;
  updateMeTail(main);
  if (cmtoChar) {
    GameScr& gs = main.gameScr();
    gs.cmtoX = cx - gs.gW2;
    gs.cmtoY = cy - gs.gH23;
    if (!main.gameCanvas().isTouchControl) gs.cmtoX += cdir * gs.gW6;
  }
}

int32_t Char::get_cspeed(Main& main) {
  return main.modFunc().PaceTocDo(cspeedGoc > 0 ? cspeedGoc : DEFAULT_RUN_SPEED);
}

void Char::toNothing() {
  statusMe = A_NOTHING;
  cvx = cvy = cp1 = cp2 = cp3 = 0;
}

void Char::cancelCharge(Main& main) {
  if (!isCharge) return;
  isCharge = false;
  // Only the own charge is the server's business.
  if (me) main.service().skill_not_focus(3);
}

void Char::landDust(Main& main) {
  MapState& map = main.mapState();
  map.startDust(cx + 8, cy);
  map.startDust(cx - 8, cy);
}

void Char::updateCharStand(Main& /*main*/) {
  cvx = cvy = 0;
  if (++cp1 > 30) cp1 = 0;
  cf = cp1 % 15 > 4 ? 1 : 0;
  if (!me && ++cp3 > 50) {
    cp3 = 0;
    hasCurrentMovePoint = false;
  }
}

void Char::updateCharRun(Main& main) {
  const TileMap& tm = main.tileMap();
  GameScr& gs = main.gameScr();
  if (cx >= gs.cmx && cx <= gs.cmx + main.gameCanvas().w) playSoundOnce(main.mapState(), WorldEvent::SOUND_RUN);
  cancelCharge(main);
  if (++cp1 > 9) {
    cp1 = 0;
    cBonusSpeed = 0;
  }
  cf = cp1 / 2 + 2;
  const int32_t gapBefore = hasCurrentMovePoint ? std::abs(cx - currentMovePoint.xEnd) : 0;
  int32_t step = cvx * stepMultiplier();
  if (tm.tileTypeAt(cx, cy - 1, TileMap::T_HALF)) step >>= 1;
  cx += step;

  const bool right = cdir == 1;
  const bool blocked = right ? tm.tileTypeAt(cx + chw, cy - chh, TileMap::T_LEFT)
                             : tm.tileTypeAt(cx - chw - 1, cy - chh, TileMap::T_RIGHT);
  if (blocked) {
    if (!me) {
      toNothing();
      return;
    }
    cvx = 0;
    cx = right ? tm.tileXofPixel(cx + chw) - chw : tm.tileXofPixel(cx - chw - 1) + TILE + chw;
  }
  if (!isSurface(tm, cx, cy)) {
    if (!me) {
      toNothing();
      return;
    }
    main.service().charMove();
    cf = 7;
    delayFall = 0;
    statusMe = A_FALL;
    cvx = cdir * 3;
    cp2 = 0;
    return;
  }
  if (!me && hasCurrentMovePoint && std::abs(cx - currentMovePoint.xEnd) > gapBefore) toNothing();
}

void Char::clampToMovePoint() {
  if (me || !hasCurrentMovePoint) return;
  const int32_t gap = currentMovePoint.xEnd - cx;
  if ((cvx > 0 && cvx > gap) || (cvx < 0 && cvx < gap)) cvx = gap;
}

void Char::sideCheckInAir(const TileMap& tm) {
  if (cdir == 1) {
    const int32_t tileX = tm.tileXofPixel(cx + chw);
    if (tm.tileTypeAt(cx + chw, cy - 1, TileMap::T_LEFT) && cx <= tileX + 12) {
      cx = tileX - chw;
      cvx = 0;
    }
  } else if (tm.tileTypeAt(cx - chw, cy - 1, TileMap::T_RIGHT) &&
             cx >= tm.tileXofPixel(cx - chw) + 12) {
    cx = tm.tileXofPixel(cx - chw + TILE) + chw;
    cvx = 0;
  }
}

void Char::requestExit(Main& main, bool fromWalk) {
  World& world = main.world();
  GameCanvas& canvas = main.gameCanvas();
  main.service().charMove();
  const bool training = main.tileMap().isTrainingMap();
  if (training) main.service().getMapOffline();
  else main.service().requestChangeMap();
  world.ischangingMap = true;
  if (fromWalk || !training) world.isLockKey = true;
  canvas.clearKeyHold();
  canvas.clearKeyPressed();
  if (fromWalk) canvas.startWaitDlg();
}

void Char::updateCharJump(Main& main) {
  const TileMap& tm = main.tileMap();
  cancelCharge(main);
  main.mapState().startDust(cx, cy);
  clampToMovePoint();
  cx += cvx;
  cy += cvy;
  const bool hitTop = cy < 0;
  if (hitTop) cy = 0;
  if (cvy < 0 && !hitTop) ++cvy;
  else cvy = 0;
  sideCheckInAir(tm);

  if (cvy == 0) {
    if (me || isAttFly) {
      setCharFallFromJump(main);
    } else {
      // A reported point above the jump's reach: close in on it from here.
      toNothing();
      return;
    }
  }
  World& world = main.world();
  if (me && !world.ischangingMap && isInWaypoint(tm)) requestExit(main, false);

  if (statusMe != A_RESETPOINT &&
      (tm.tileTypeAt(cx, cy - ch + TILE, TileMap::T_BOTTOM) || cy < 0)) {
    statusMe = A_FALL;
    cp2 = 0;
    cvy = 1;
    cp1 = 0;
    delayFall = 0;
    if (cy < 0) cy = 0;
    cy = tm.tileYofPixel(cy + 25);
    if (me) main.gameCanvas().clearKeyHold();
    return;
  }
  if (cp3 < 0) ++cp3;
  cf = 7;
  if (!me && hasCurrentMovePoint && cy < currentMovePoint.yEnd) toNothing();
}

void Char::setCharFallFromJump(Main& main) {
  statusMe = A_FLY;
  cp2 = 0;
  cvy = 0;
  cp1 = 0;
  cyStartFall = cy;
  cvx = cdir * 4;
  cy = main.tileMap().tileYofPixel(cy) + 12;
  if (me) main.service().charMove();
}

void Char::updateCharFall(Main& main) {
  const TileMap& tm = main.tileMap();
  ty = 0;
  if (cy + 4 >= tm.pxh) {
    statusMe = A_STAND;
    if (me) main.mapState().playSound(WorldEvent::SOUND_FALL);
    cvx = cvy = 0;
    cp3 = 0;
    return;
  }
  if (cy % TILE == 0 && isSurface(tm, cx, cy)) {
    delayFall = 0;
    if (me) {
      main.service().charMove();
      cp1 = cp2 = cvx = cvy = cp3 = 0;
      statusMe = A_STAND;
    } else {
      toNothing();
      cf = 0;
      landDust(main);
    }
    return;
  }
  if (delayFall > 0) {
    --delayFall;
    cy += delayFall % 10 < 6 ? -1 : 1;
    return;
  }
  clampToMovePoint();
  cx += cvx;
  cf = cvy > -5 ? 12 : 7;
  cvy = std::min(cvy + 1, 8);
  if (!skillPaint) cy += cvy;
  sideCheckInAir(tm);

  const int32_t below = tm.tileYofPixel(cy + 3);
  if (cvy >= 4 && (cyStartFall == 0 || cyStartFall <= below) && isSurface(tm, cx, cy + 3)) {
    cy = below;
    cvx = cvy = cp1 = cp2 = 0;
    cp3 = 0;
    landDust(main);
    if (me) {
      cyStartFall = 0;
      statusMe = A_STAND;
      main.mapState().playSound(WorldEvent::SOUND_FALL);
      main.service().charMove();
    } else {
      statusMe = A_NOTHING;
      cf = 0;
    }
    return;
  }
  cf = 12;
  if (me) return;
  if (isSurface(tm, cx, cy + 1)) cf = 0;
  if (hasCurrentMovePoint && cy > currentMovePoint.yEnd) toNothing();
}

void Char::checkDelayFallIfTooHigh(const TileMap& tm) {
  for (int32_t i = 0; i < HOVER_LOOK_DOWN; ++i) {
    const int32_t y = cy + TILE * i;
    if (y >= tm.pxh || isSurface(tm, cx, y)) return;
  }
  delayFall = HOVER_BEFORE_FALL;
}

void Char::updateCharFly(Main& main) {
  const TileMap& tm = main.tileMap();
  if (statusMe != A_RESETPOINT &&
      (tm.tileTypeAt(cx, cy - ch + TILE, TileMap::T_BOTTOM) || cy < 0)) {
    cy = std::max(cy, ch);
    cvx = 0;
    cp2 = 0;
    cf = 7;
    statusMe = A_FALL;
    hasCurrentMovePoint = false;
    return;
  }
  if (++cp1 > 9) {
    cp1 = 0;
    cBonusSpeed = 0;
    if (!me) cvx = cvy = 0;
  }
  cf = 8;
  if (me && std::abs(cvx) <= 4 && !hasCurrentMovePoint) {
    cvy = std::clamp(cvy, 0, 16);
    cf = 7;
  }
  if (cdir == 1) {
    if (tm.tileTypeAt(cx + chw, cy - 1, TileMap::T_LEFT)) {
      cx = tm.tileXofPixel(cx + chw) - chw;
      cvx = 0;
    }
  } else if (tm.tileTypeAt(cx - chw - 1, cy - 1, TileMap::T_RIGHT)) {
    cx = tm.tileXofPixel(cx - chw - 1) + TILE + chw;
    cvx = 0;
  }
  const int32_t multiplier = stepMultiplier();
  const int32_t oldCy = cy;
  cx += cvx * multiplier;
  cy += cvy * multiplier;

  if (!isMount && cy == oldCy) {
    ++ty;
    if (++wt >= 10) {
      wt = 0;
      wy = !wy;
    }
    fy += wy ? 1 : -1;
    if (ty > 20) {
      delayFall = 10;
      if (main.gameCanvas().gameTick % 3 == 0)
        main.mapState().serverEffectAt(TRAIL_EFFECT, cx + (cdir == 1 ? -17 : 27), cy + fy + 13);
    }
  }

  if (!me) {
    if (std::abs(cvx) <= 1) cvx = cdir * multiplier * 2;
    if (std::abs(cvx) <= 2 && ++cp2 > 33) {
      statusMe = A_FALL;
      cvx = cvy = 0;
      cp2 = 0;
    }
    return;
  }
  if (cvx > 0) --cvx;
  else if (cvx < 0) ++cvx;
  if (cvx == 0 && cvy == 0) {
    statusMe = A_FALL;
    checkDelayFallIfTooHigh(tm);
    main.service().charMove();
    return;
  }
  if ((tm.tileTypeAtPixel(cx, cy + 20) & TileMap::T_TOP) ||
      (tm.tileTypeAtPixel(cx, cy + 40) & TileMap::T_TOP)) {
    if (cvy == 0) delayFall = 0;
    cyStartFall = 0;
    cvx = cvy = 0;
    statusMe = A_FALL;
    landDust(main);
    return;
  }
  if (std::abs(cx - cxSend) > 96 || std::abs(cy - cySend) >= 25) main.service().charMove();
}

std::shared_ptr<Waypoint> Char::isInWaypoint(const TileMap& tm) const {
  for (const auto& w : tm.vGo)
    if (w && !w->isEnter && !w->isOffline && w->contains(cx, cy)) return w;
  return nullptr;
}

// ---- server-driven characters between their reported points ----------------------------

void Char::updateMovePoints(Main& main) {
  const TileMap& tm = main.tileMap();
  if (!hasCurrentMovePoint) {
    takeNextMovePoint(main);
    // A point that starts a run, jump, fall or flight is carried by that state's update.
    if (statusMe != A_NOTHING && statusMe != A_STAND) return;
  }
  if (!hasCurrentMovePoint) return;
  const MovePoint p = currentMovePoint;
  if (std::abs(p.xEnd - cx) <= 16 && std::abs(p.yEnd - cy) <= 24) {
    cx = p.xEnd;
    cy = p.yEnd;
    hasCurrentMovePoint = false;
    if (isSurface(tm, cx, cy)) {
      cp3 = 0;
      statusMe = A_STAND;
      landDust(main);
    } else {
      statusMe = A_FALL;
      cvy = 0;
    }
    takeNextMovePoint(main);
    return;
  }
  if ((statusBeforeNothing == A_FLY || cf == 8) && vMovePoints.size() > 0) {
    takeNextMovePoint(main);
    return;
  }
  closeInOnMovePoint(main);
}

void Char::closeInOnMovePoint(Main& main) {
  const MovePoint& p = currentMovePoint;
  if (cy == p.yEnd) {
    if (cx == p.xEnd) return;
    cx += (p.xEnd - cx) / 2;
    cf = main.gameCanvas().gameTick % 5 + 2;
  } else if (cy < p.yEnd) {
    cf = 12;
    cx += (p.xEnd - cx) / 2;
    cvy = std::max(cvy, 0);
    cy += cvy;
    if (isSurface(main.tileMap(), cx, cy)) landDust(main);
    ++cvy;
    if (cvy >= 17) cy += (p.yEnd - cy) / 2;
  } else {
    cf = 7;
    cx += (p.xEnd - cx) / 2;
    cy += (p.yEnd - cy) / 2;
  }
}

void Char::takeNextMovePoint(Main& main) {
  if (vMovePoints.size() == 0) return;
  currentMovePoint = vMovePoints.firstElement();
  vMovePoints.removeElementAt(0);
  hasCurrentMovePoint = true;
  const MovePoint p = currentMovePoint;
  const TileMap& tm = main.tileMap();
  if (p.status >= 2 && p.status <= 4) {
    if (cx > p.xEnd) cdir = -1;
    else if (cx < p.xEnd) cdir = 1;
  }
  auto fly = [&] {
    statusMe = A_FLY;
    cp1 = cp2 = 0;
    cvx = (p.xEnd - cx) / 10;
    cvy = (p.yEnd - cy) / 10;
  };
  switch (p.status) {
    case 2:
      if (!isSurface(tm, cx, cy + 12)) return fly();
      statusMe = A_RUN;
      cvx = cdir * get_cspeed(main);
      cvy = 0;
      return;
    case 3:
      if (!isSurface(tm, cx, cy + 23)) return fly();
      statusMe = A_JUMP;
      landDust(main);
      cvx = cdir * (std::abs(cx - p.xEnd) / 10);
      cvy = -10;
      return;
    case 4:
      statusMe = A_FALL;
      cvx = cdir * (std::abs(cx - p.xEnd) / 9);
      cvy = 0;
      return;
    default:
      cx = p.xEnd;
      cy = p.yEnd;
      hasCurrentMovePoint = false;
      return;
  }
}

}  // namespace kvo
