// The motion of every character over the tile grid: standing, running, jumping, flying and
// falling, and the server-driven walk of other characters between their reported points.
#include <algorithm>
#include <cstdlib>

#include "world/Char.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "world/Pace.h"
#include "world/PopUp.h"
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
void playSoundOnce(MapState& map, int32_t id) {
  if (!map.events.empty() && map.events.back().kind == WorldEvent::Kind::Sound &&
      map.events.back().id == id) {
    return;
  }
  map.playSound(id);
}

}  // namespace

void Char::update(StepContext& ctx) {
  if (shadowLife > 0) --shadowLife;
  // The own character comes to rest in a fall: it lands, or stands where it is grounded.
  if (me && statusMe == A_NOTHING) statusMe = A_FALL;
  // Runs before the switch so that a state set by a newly taken point, such as A_RUN, already
  // moves the character in this step.
  if (!me && (statusMe == A_NOTHING || statusMe == A_STAND)) updateMovePoints(ctx);
  updateSkillPaint(ctx);
  switch (statusMe) {
    case A_DEADFLY: updateCharDeadFly(ctx); break;
    case A_STAND: updateCharStand(ctx); break;
    case A_RUN: updateCharRun(ctx); break;
    case A_JUMP: updateCharJump(ctx); break;
    case A_FALL: updateCharFall(ctx); break;
    case A_FLY: updateCharFly(ctx); break;
    default: break;
  }
  if (me) updateMeTail(ctx);
}

void Char::updateCharDeadFly(StepContext& ctx) {
  // The dying fall onto the surface below; lying there, the character is dead.
  const TileMap& tm = ctx.tileMap;
  // Goes down up to 8 pixels a step, one at a time, so the surface test at multiples of 24 cannot
  // be stepped over.
  for (int32_t drop = 0; drop < 8; ++drop) {
    if ((cy % TILE == 0 && isSurface(tm, cx, cy)) || cy >= tm.pxh) {
      statusMe = A_DEAD;
      cvx = cvy = 0;
      return;
    }
    ++cy;
  }
}

int32_t Char::get_cspeed(Pace& pace, int32_t step) const {
  return pace.PaceTocDo(cspeedGoc > 0 ? cspeedGoc : DEFAULT_RUN_SPEED, step);
}

void Char::reportMove(StepContext& ctx) {
  if (auto report = takeMoveReport(ctx.world, ctx.map, ctx.tileMap, ctx.dispatchHeld))
    ctx.intents.emplace_back(*report);
}

// Leaves hasCurrentMovePoint set, so for a character other than the own one updateMovePoints goes
// on with the same point in the next step.
void Char::toNothing() {
  statusMe = A_NOTHING;
  cvx = cvy = cp1 = cp2 = cp3 = 0;
}

void Char::cancelCharge(StepContext& ctx) {
  if (!isCharge) return;
  isCharge = false;
  // Only the own charge is the server's business.
  if (me) ctx.intents.emplace_back(intent::CancelCharge{});
}

void Char::landDust(StepContext& ctx) {
  ctx.map.startDust(cx + 8, cy);
  ctx.map.startDust(cx - 8, cy);
}

void Char::updateCharStand(StepContext& /*ctx*/) {
  cvx = cvy = 0;
  if (++cp1 > 30) cp1 = 0;
  cf = cp1 % 15 > 4 ? 1 : 0;
  // After 51 standing steps another character gives up its current point, which lets
  // updateMovePoints take the next queued one.
  if (!me && ++cp3 > 50) {
    cp3 = 0;
    hasCurrentMovePoint = false;
  }
}

void Char::updateCharRun(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  if (cx >= ctx.viewX && cx <= ctx.viewX + ctx.viewW) playSoundOnce(ctx.map, WorldEvent::SOUND_RUN);
  cancelCharge(ctx);
  if (++cp1 > 9) {
    cp1 = 0;
    cBonusSpeed = 0;
  }
  cf = cp1 / 2 + 2;
  // Kept to notice an overshoot at the end of the method: with the target at 100 and 8 pixels a
  // step, 95 goes to 103 (gap 5 to 3, run on), then to 111 (gap 3 to 11, stop).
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
    // Puts the body flush against the wall: facing right at cx 110 with chw 11, the probe at 121
    // lies in the tile starting at 120, so cx becomes 109.
    cx = right ? tm.tileXofPixel(cx + chw) - chw : tm.tileXofPixel(cx - chw - 1) + TILE + chw;
  }
  if (!isSurface(tm, cx, cy)) {
    if (!me) {
      toNothing();
      return;
    }
    reportMove(ctx);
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
  // A speed of 8 with 5 pixels left becomes 5. A point already behind gives a gap of the other
  // sign, so the speed turns back: 8 with a gap of -3 becomes -3.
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

void Char::requestExit(StepContext& ctx, bool fromWalk) {
  reportMove(ctx);
  const bool training = ctx.tileMap.isTrainingMap();
  ctx.intents.emplace_back(intent::LeaveMap{training, fromWalk});
  // Keeps updateCharJump from requesting the exit again while the character is still inside it.
  // The keys are not locked here when a jump leaves a training map.
  ctx.world.ischangingMap = true;
  if (fromWalk || !training) ctx.world.isLockKey = true;
}

void Char::updateCharJump(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  cancelCharge(ctx);
  ctx.map.startDust(cx, cy);
  clampToMovePoint();
  cx += cvx;
  cy += cvy;
  const bool hitTop = cy < 0;
  if (hitTop) cy = 0;
  // From -10 the steps rise 10, 9, down to 1: 55 pixels in ten steps, and in the tenth cvy reaches
  // 0, which ends the jump below.
  if (cvy < 0 && !hitTop) ++cvy;
  else cvy = 0;
  sideCheckInAir(tm);

  if (cvy == 0) {
    if (me || isAttFly) {
      setCharFallFromJump(ctx);
    } else {
      // A reported point above the jump's reach: close in on it from here.
      toNothing();
      return;
    }
  }
  if (me && !ctx.world.ischangingMap && isInWaypoint(tm)) requestExit(ctx, false);

  if (statusMe != A_RESETPOINT &&
      (tm.tileTypeAt(cx, cy - ch + TILE, TileMap::T_BOTTOM) || cy < 0)) {
    statusMe = A_FALL;
    cp2 = 0;
    cvy = 1;
    cp1 = 0;
    delayFall = 0;
    if (cy < 0) cy = 0;
    // Pushes the feet down to a tile line: cy 100 gives 125, whose tile starts at 120. The fall
    // can then land there at once if it is a surface.
    cy = tm.tileYofPixel(cy + 25);
    if (me) ctx.intents.emplace_back(intent::ClearKeyHold{});
    return;
  }
  if (cp3 < 0) ++cp3;
  cf = 7;
  if (!me && hasCurrentMovePoint && cy < currentMovePoint.yEnd) toNothing();
}

void Char::setCharFallFromJump(StepContext& ctx) {
  statusMe = A_FLY;
  cp2 = 0;
  cvy = 0;
  cp1 = 0;
  // Remembered before cy is moved to mid-tile (100 becomes 108); updateCharFall uses it to ignore
  // surfaces above the start of the flight.
  cyStartFall = cy;
  cvx = cdir * 4;
  cy = ctx.tileMap.tileYofPixel(cy) + 12;
  if (me) reportMove(ctx);
}

void Char::updateCharFall(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  ty = 0;
  if (cy + 4 >= tm.pxh) {
    statusMe = A_STAND;
    if (me) ctx.map.playSound(WorldEvent::SOUND_FALL);
    cvx = cvy = 0;
    cp3 = 0;
    return;
  }
  if (cy % TILE == 0 && isSurface(tm, cx, cy)) {
    delayFall = 0;
    if (me) {
      reportMove(ctx);
      cp1 = cp2 = cvx = cvy = cp3 = 0;
      statusMe = A_STAND;
    } else {
      toNothing();
      cf = 0;
      landDust(ctx);
    }
    return;
  }
  if (delayFall > 0) {
    --delayFall;
    // Of every ten steps six go up and four down, so the full hover of 40 steps ends 8 pixels
    // higher. Gravity and sideways speed wait meanwhile.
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
  // A fast fall can skip the exact tile line, so the tile 3 pixels ahead decides: cy 118 probes
  // 121 and lands on 120. After a flight begun at 130 that surface lies above the start and is not
  // landed on here.
  if (cvy >= 4 && (cyStartFall == 0 || cyStartFall <= below) && isSurface(tm, cx, cy + 3)) {
    cy = below;
    cvx = cvy = cp1 = cp2 = 0;
    cp3 = 0;
    landDust(ctx);
    if (me) {
      cyStartFall = 0;
      statusMe = A_STAND;
      ctx.map.playSound(WorldEvent::SOUND_FALL);
      reportMove(ctx);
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

void Char::updateCharFly(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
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
    // A flight to a point covers a tenth of the way per step, so with a multiplier of 1 a gap of
    // 200 gets nine steps of 20 before this zeroes the speed; the rest is left to the drift and
    // fall below.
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

  // Level flight bobs through fy, not cy, so the position itself does not change. Past 20 such
  // steps delayFall is renewed, so a fall that follows can hover before it drops.
  if (!isMount && cy == oldCy) {
    ++ty;
    if (++wt >= 10) {
      wt = 0;
      wy = !wy;
    }
    fy += wy ? 1 : -1;
    if (ty > 20) {
      delayFall = 10;
      if (ctx.gameTick % 3 == 0)
        ctx.map.serverEffectAt(TRAIL_EFFECT, cx + (cdir == 1 ? -17 : 27), cy + fy + 13);
    }
  }

  if (!me) {
    if (std::abs(cvx) <= 1) cvx = cdir * multiplier * 2;
    // With a multiplier of 1 the line above turns a spent speed into 2; the 34th step counted this
    // way ends the flight.
    if (std::abs(cvx) <= 2 && ++cp2 > 33) {
      statusMe = A_FALL;
      cvx = cvy = 0;
      cp2 = 0;
    }
    return;
  }
  // Nothing here renews the speed: in level flight 4 drifts 4 + 3 + 2 + 1 = 10 pixels, then the
  // flight turns into a fall.
  if (cvx > 0) --cvx;
  else if (cvx < 0) ++cvx;
  if (cvx == 0 && cvy == 0) {
    statusMe = A_FALL;
    checkDelayFallIfTooHigh(tm);
    reportMove(ctx);
    return;
  }
  if ((tm.tileTypeAtPixel(cx, cy + 20) & TileMap::T_TOP) ||
      (tm.tileTypeAtPixel(cx, cy + 40) & TileMap::T_TOP)) {
    if (cvy == 0) delayFall = 0;
    // Zero lifts the start-height rule, so updateCharFall may land on this surface even if the
    // flight began lower.
    cyStartFall = 0;
    cvx = cvy = 0;
    statusMe = A_FALL;
    landDust(ctx);
    return;
  }
  if (std::abs(cx - cxSend) > 96 || std::abs(cy - cySend) >= 25) reportMove(ctx);
}

std::shared_ptr<Waypoint> Char::isInWaypoint(const TileMap& tm) const {
  for (const auto& w : tm.vGo)
    if (w && !w->isEnter && !w->isOffline && w->contains(cx, cy)) return w;
  return nullptr;
}

std::shared_ptr<Waypoint> Char::enterPoint(const TileMap& tm, PopUpList& popUps,
                                           const MapView& view, bool offline) const {
  if (hasTask && taskMaint.taskId == 0 && taskMaint.index < 6) return nullptr;
  // Judged on the labels in view, also in a variant that is not drawing.
  popUps.updateVisibility(view);
  const auto& vGo = tm.vGo;
  const auto& popups = popUps.vPopups;
  // Popup i is taken as the label of waypoint i when there are at least as many popups as
  // waypoints; with fewer, labels are not consulted.
  for (int i = 0; i < vGo.size(); ++i) {
    // An entrance whose label is out of view does not count; one out of view does not stop
    // the others (the character stands in this one, whose label it sees).
    if (popups.size() >= vGo.size() && !popups.elementAt(i)->isPaint) continue;
    const auto& w = vGo.elementAt(i);
    if (w->contains(cx, cy) && w->isEnter && w->isOffline == offline) return w;
  }
  return nullptr;
}

std::shared_ptr<Waypoint> Char::isInEnterOfflinePoint(const TileMap& tm, PopUpList& popUps,
                                                      const MapView& view) const {
  return enterPoint(tm, popUps, view, true);
}

std::shared_ptr<Waypoint> Char::isInEnterOnlinePoint(const TileMap& tm, PopUpList& popUps,
                                                     const MapView& view) const {
  return enterPoint(tm, popUps, view, false);
}

// ---- server-driven characters between their reported points ----------------------------

void Char::updateMovePoints(StepContext& ctx) {
  const TileMap& tm = ctx.tileMap;
  if (!hasCurrentMovePoint) {
    takeNextMovePoint(ctx);
    // A point that starts a run, jump, fall or flight is carried by that state's update.
    if (statusMe != A_NOTHING && statusMe != A_STAND) return;
  }
  if (!hasCurrentMovePoint) return;
  const MovePoint p = currentMovePoint;
  // Near enough to snap. The halving in closeInOnMovePoint cannot finish the way itself, since a
  // gap of 1 halves to 0.
  if (std::abs(p.xEnd - cx) <= 16 && std::abs(p.yEnd - cy) <= 24) {
    cx = p.xEnd;
    cy = p.yEnd;
    hasCurrentMovePoint = false;
    if (isSurface(tm, cx, cy)) {
      cp3 = 0;
      statusMe = A_STAND;
      landDust(ctx);
    } else {
      statusMe = A_FALL;
      cvy = 0;
    }
    // Taken after the resting state is set, so a queued run or jump overrides it; with an empty
    // queue the stand or fall remains.
    takeNextMovePoint(ctx);
    return;
  }
  // A flying character with more points waiting skips the rest of the way to this one.
  if ((statusBeforeNothing == A_FLY || cf == 8) && vMovePoints.size() > 0) {
    takeNextMovePoint(ctx);
    return;
  }
  closeInOnMovePoint(ctx);
}

void Char::closeInOnMovePoint(StepContext& ctx) {
  const MovePoint& p = currentMovePoint;
  if (cy == p.yEnd) {
    if (cx == p.xEnd) return;
    cx += (p.xEnd - cx) / 2;
    cf = ctx.gameTick % 5 + 2;
  } else if (cy < p.yEnd) {
    cf = 12;
    cx += (p.xEnd - cx) / 2;
    cvy = std::max(cvy, 0);
    cy += cvy;
    if (isSurface(ctx.tileMap, cx, cy)) landDust(ctx);
    ++cvy;
    if (cvy >= 17) cy += (p.yEnd - cy) / 2;
  } else {
    cf = 7;
    cx += (p.xEnd - cx) / 2;
    cy += (p.yEnd - cy) / 2;
  }
}

void Char::takeNextMovePoint(StepContext& ctx) {
  if (vMovePoints.size() == 0) return;
  currentMovePoint = vMovePoints.firstElement();
  vMovePoints.removeElementAt(0);
  hasCurrentMovePoint = true;
  const MovePoint p = currentMovePoint;
  const TileMap& tm = ctx.tileMap;
  // Facing follows from where the character is now; p.dir was worked out when the point was
  // queued, and cx may have changed since.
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
      // Ground is looked for 12 pixels below the feet here and 23 below for a jump; without it the
      // way is flown.
      if (!isSurface(tm, cx, cy + 12)) return fly();
      statusMe = A_RUN;
      cvx = cdir * get_cspeed(ctx.pace, ctx.gameTick);
      cvy = 0;
      return;
    case 3:
      if (!isSurface(tm, cx, cy + 23)) return fly();
      statusMe = A_JUMP;
      landDust(ctx);
      // A jump rises for ten steps, so a tenth of the distance per step arrives at its top: 80
      // pixels give 8.
      cvx = cdir * (std::abs(cx - p.xEnd) / 10);
      cvy = -10;
      return;
    case 4:
      statusMe = A_FALL;
      cvx = cdir * (std::abs(cx - p.xEnd) / 9);
      cvy = 0;
      return;
    // Reached by status 1, a point equal to the position at the time it was queued; statusMe stays
    // and the next point waits for a later step.
    default:
      cx = p.xEnd;
      cy = p.yEnd;
      hasCurrentMovePoint = false;
      return;
  }
}

}  // namespace kvo
