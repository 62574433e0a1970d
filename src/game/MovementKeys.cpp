/*
 * Steers the own character by writing its speed, facing and action state; its position is never
 * written here. A pass picks one row by state, and the rows share the helpers for firing, turning,
 * leaping and reporting. The speed helper reads the tick that pass stores, so a row must run after
 * that. The field cp1 is shared too: it counts climbs in a jump and sideways steps in a fall, so
 * each change of state made here between those two sets it to 0.
 */
#include "game/MovementKeys.h"

#include <cstdlib>

#include "game/Actions.h"
#include "game/Fighting.h"
#include "game/GameUi.h"
#include "game/InputBinder.h"
#include "world/Char.h"
#include "world/MapState.h"
#include "world/Pace.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t JUMP_VY = -10, CLIMB_VY = -7, CLIMBS_PER_JUMP = 7, CLIMB_FROM_VY = -3;
constexpr int32_t DIAGONAL_VX = 4;
constexpr int32_t ATTACK_SLOWDOWN = 2;
constexpr int32_t FALL_TO_FLY_STEPS = 6, FALL_TO_FLY_VY = 7;
constexpr int32_t FAR_X = 96, FAR_Y = 25;

bool canClimb(const Char& me) { return me.canFly && me.cMP >= 1; }

}  // namespace

MovementKeys::MovementKeys(World& world, MapState& map, Pace& pace, InputBinder& input, Fighting& fighting,
                           Actions& actions, GameUi& ui)
    : world_(world), map_(map), pace_(pace), in_(input), fighting_(fighting), actions_(actions), ui_(ui) {}

void MovementKeys::pass(int32_t tick) {
  const auto me = world_.myCharz();
  // Leaves before the clearing at the end, so this pass does not discard keys pressed during the
  // animation.
  if (me->skillPaint) return;
  tick_ = tick;
  // A side key takes the character over from a walk to a point.
  if (me->hasCurrentMovePoint && (in_.held(InputAction::Left) || in_.held(InputAction::Right))) {
    // The command waiting for the end of the walk is dropped without being run.
    me->hasCurrentMovePoint = false;
    me->endMovePointCommand = nullptr;
    ui_.walkEnded();
  }
  // The row is chosen once; a state set inside it gets its own row on a later pass.
  switch (me->statusMe) {
    case Char::A_STAND: standing(*me); break;
    case Char::A_RUN: running(*me); break;
    case Char::A_JUMP: jumping(*me); break;
    case Char::A_FALL: falling(*me); break;
    case Char::A_FLY: flying(*me); break;
    case Char::A_ATTK: attacking(*me); break;
    default: break;
  }
  if (in_.take(InputAction::Down)) me->delayFall = 0;
  if (in_.take(InputAction::UsePotion)) fighting_.doUseHP();
  // Presses that no row took are dropped here and do not act in a later step. The skill flag goes
  // only now because standing() reads it.
  ui_.clearKeyPressed();
  fighting_.doSeleckSkillFlag = false;
}

void MovementKeys::endRunWithoutSideKey() {
  const auto me = world_.myCharz();
  if (me->statusMe != Char::A_RUN || me->hasCurrentMovePoint) return;
  if (in_.held(InputAction::Left) || in_.held(InputAction::Right)) return;
  // State and speed are settled before the report, so charMove runs on a character already
  // standing.
  me->statusMe = Char::A_STAND;
  me->cvx = 0;
  actions_.charMove();
}

void MovementKeys::setCharJump(int32_t cvx) {
  const auto me = world_.myCharz();
  actions_.charMove();
  // leap does not touch cvx, so the value set here survives it.
  me->cvx = cvx;
  leap(*me);
}

// ---- the rows ------------------------------------------------------------------------------

void MovementKeys::standing(Char& me) {
  // A skill selected in this step takes the whole row: neither fire nor movement is read.
  if (fighting_.doSeleckSkillFlag) return;
  if (takeFire(me, false)) return;
  auto jump = [&](int32_t cvx) {
    if (!me.isLockMove) setCharJump(cvx);
  };
  // The first match wins: up held together with a side key jumps straight up. With isLockMove set,
  // a diagonal still turns the character but starts no jump.
  if (in_.held(InputAction::Up)) {
    jump(0);
  } else if (diagonal(InputAction::UpLeft)) {
    me.cdir = -1;
    jump(-DIAGONAL_VX);
  } else if (diagonal(InputAction::UpRight)) {
    me.cdir = 1;
    jump(DIAGONAL_VX);
  } else if (in_.held(InputAction::Left)) {
    runFromStand(me, -1);
  } else if (in_.held(InputAction::Right)) {
    runFromStand(me, 1);
  }
}

void MovementKeys::running(Char& me) {
  if (takeFire(me, true)) return;
  if (in_.held(InputAction::Up)) {
    // Reported while still running; cvx is kept, so the jump carries the speed of the run.
    actions_.charMove();
    leap(me);
  } else if (diagonal(InputAction::UpLeft) || diagonal(InputAction::UpRight)) {
    const int32_t dir = diagonal(InputAction::UpLeft) ? -1 : 1;
    actions_.charMove();
    me.cdir = dir;
    me.cvx = dir * DIAGONAL_VX;
    leap(me);
  } else if (in_.held(InputAction::Left)) {
    stopAutoPlay();
    if (!turn(me, -1)) me.cvx = me.cBonusSpeed - speed(me);
  } else if (in_.held(InputAction::Right)) {
    stopAutoPlay();
    if (!turn(me, 1)) me.cvx = me.cBonusSpeed + speed(me);
  }
}

void MovementKeys::jumping(Char& me) {
  stopAutoPlay();
  // The result is ignored on purpose of steering: a shot in the air does not stop the side keys
  // below from working.
  takeFire(me, true);
  const bool upLeft = diagonal(InputAction::UpLeft), upRight = diagonal(InputAction::UpRight);
  if (in_.held(InputAction::Left) || upLeft) {
    if (!turn(me, -1)) me.cvx = -speed(me);
  } else if (in_.held(InputAction::Right) || upRight) {
    if (!turn(me, 1)) me.cvx = speed(me);
  }
  // A held up key renews the rise each time it slowed to 3 pixels a step, eight times a jump.
  const bool climbing = in_.held(InputAction::Up) || upLeft || upRight;
  if (climbing && canClimb(me) && me.cp1 <= CLIMBS_PER_JUMP && me.cvy >= CLIMB_FROM_VY) {
    // The limit of 7 is inclusive: cp1 runs from 0 to 8, and at 8 the test above fails until a new
    // jump resets it.
    ++me.cp1;
    me.cvy = CLIMB_VY;
  }
}

void MovementKeys::falling(Char& me) {
  takeFire(me, true);
  if (in_.held(InputAction::Up) && canClimb(me)) {
    stopAutoPlay();
    reportIfFar(me);
    me.cvy = JUMP_VY;
    me.statusMe = Char::A_JUMP;
    me.cp1 = 0;
  }
  if (in_.held(InputAction::Left)) {
    fallSideways(me, -1);
  } else if (in_.held(InputAction::Right)) {
    fallSideways(me, 1);
  }
}

void MovementKeys::flying(Char& me) {
  takeFire(me, true);
  // Without canFly or with cMP below 1 the keys no longer steer the flight; fire has been handled
  // by then.
  if (!canClimb(me)) return;
  if (in_.held(InputAction::Up)) {
    stopAutoPlay();
    reportIfFar(me);
    me.cvy = JUMP_VY;
    me.statusMe = Char::A_JUMP;
    me.cp1 = 0;
  } else if (in_.held(InputAction::Left)) {
    stopAutoPlay();
    // One pixel a step faster than the plain speed: a speed of 6 gives -7 to the left and 7 to the
    // right.
    if (!turn(me, -1)) me.cvx = -speed(me) - 1;
  } else if (in_.held(InputAction::Right)) {
    stopAutoPlay();
    if (!turn(me, 1)) me.cvx = speed(me) + 1;
  }
}

void MovementKeys::attacking(Char& me) {
  // The press is used up without reaching doFire. The side keys still move the character, slowed
  // by 2: a speed of 6 gives -4 or 4.
  in_.take(InputAction::Fire);
  if (in_.held(InputAction::Left)) {
    stopAutoPlay();
    if (!turn(me, -1)) me.cvx = ATTACK_SLOWDOWN - speed(me);
  } else if (in_.held(InputAction::Right)) {
    stopAutoPlay();
    if (!turn(me, 1)) me.cvx = speed(me) - ATTACK_SLOWDOWN;
  }
}

// ---- helpers ------------------------------------------------------------------------------

bool MovementKeys::takeFire(Char& me, bool skipWaypoint) {
  // True means the press was used up, not that a shot followed: a dead or attacking character
  // spends it too.
  if (!in_.take(InputAction::Fire)) return false;
  if (!me.isAttack && !me.meDead) fighting_.doFire(false, skipWaypoint);
  return true;
}

bool MovementKeys::turn(Char& me, int32_t dir) {
  // False lets the caller set the speed. After a turn, cvx stays as it was until a later pass
  // finds the key still held.
  if (me.cdir == dir) return false;
  me.cdir = dir;
  return true;
}

void MovementKeys::runFromStand(Char& me, int32_t dir) {
  stopAutoPlay();
  me.isAttack = false;
  // A locked character can still turn, but does not start to run.
  if (!turn(me, dir) && !me.isLockMove) {
    if (me.cx != me.cxSend) actions_.charMove();
    me.statusMe = Char::A_RUN;
    me.cvx = dir * speed(me);
  }
  me.holder = false;
}

void MovementKeys::fallSideways(Char& me, int32_t dir) {
  stopAutoPlay();
  if (turn(me, dir)) return;
  ++me.cp1;
  me.cvx = dir * speed(me);
  // Held sideways long enough in a fast fall, the fall becomes a flight.
  if (me.cp1 >= FALL_TO_FLY_STEPS && me.cvy >= FALL_TO_FLY_VY) {
    // From cp1 0 the sixth sideways step is the earliest that can get here, and only with cvy at 7
    // or more. Zero cvy ends the descent.
    me.statusMe = Char::A_FLY;
    me.cp1 = 0;
    me.cvy = 0;
  }
}

void MovementKeys::leap(Char& me) {
  me.cvy = JUMP_VY;
  me.statusMe = Char::A_JUMP;
  me.cp1 = 0;
}

void MovementKeys::reportIfFar(const Char& me) {
  // The limits differ: 96 pixels sideways is not yet far, 25 up or down is.
  if (std::abs(me.cx - me.cxSend) > FAR_X || std::abs(me.cy - me.cySend) >= FAR_Y) actions_.charMove();
}

bool MovementKeys::diagonal(InputAction action) const { return in_.held(action) && !map_.capcha.isOpen(); }

void MovementKeys::stopAutoPlay() { map_.isAutoPlay = false; }

int32_t MovementKeys::speed(const Char& me) const { return me.get_cspeed(pace_, tick_); }

}  // namespace kvo
