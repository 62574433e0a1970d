// Taps on the map: the early pass at a release (acting on a focused monster or item, focusing
// another object), the single tap on the next step (an exit's label, else a walk there), the
// double tap within 300 ms (acting on the object, else a walk on a touch build); and a tap
// becoming the own character's move point: the sides of the map walk to the side itself,
// elsewhere the point is carried to the nearest surface below or above.
#include <algorithm>
#include <cstdlib>

#include "game/Actions.h"
#include "game/FeatureRegistry.h"
#include "game/Fighting.h"
#include "game/MapTaps.h"
#include "platform/base/mSystem.h"
#include "world/Mob.h"
#include "world/PopUp.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t EDGE_TAP = 48;  // taps this close to a side walk to the side itself
constexpr int64_t DOUBLE_TAP_MS = 299;
constexpr int32_t WALK_TO_FOCUSED_NPC_MAP = 51;

// A completed tap (not a drag) was just let go.
bool tapReleased(const GameCanvas& c) { return c.isPointerJustRelease && c.isPointerClick; }

template <class T>
bool is(const MapObject& o, const std::shared_ptr<T>& focused) {
  const auto* p = std::get_if<std::shared_ptr<T>>(&o);
  return p && *p && *p == focused;
}

bool isSurface(const TileMap& tm, int32_t x, int32_t y) {
  return tm.tileTypeAt(x, y, TileMap::T_TOP);
}

}  // namespace

void GameScr::checkClick() {
  GameCanvas& c = main_.gameCanvas();
  if (isLockKey || main_.world().isLockKey || main_.fighting().isCharging()) return;
  // A feature's panel, or the anti-bot question's keys, keep the tap.
  if (main_.features().holdsMapTaps() || checkClickToCapcha()) return;
  const int64_t now = mSystem::currentTimeMillis();
  if (lastSingleClick) {
    lastSingleClick.reset();
    c.isPointerJustDown = false;
    if (!disableSingleClick) {
      checkSingleClick();
      c.isPointerJustRelease = false;
      isWaitingDoubleClick = true;
      timeStartDblClick = now;
    }
  }
  if (isWaitingDoubleClick) {
    timeEndDblClick = now;
    if (now - timeStartDblClick <= DOUBLE_TAP_MS && tapReleased(c)) {
      isWaitingDoubleClick = false;
      checkDoubleClick();
    }
  }
  if (tapReleased(c)) {
    disableSingleClick = checkSingleClickEarly();
    lastSingleClick = now;
    lastClickCMX = cmx;
    lastClickCMY = cmy;
    c.isPointerJustRelease = false;
  }
  // A tap on the map from elsewhere (the binder's) walks as a single tap does.
  if (const auto tap = c.input.takeMapTap(); tap && !tapTakenByLabel(tap->x, tap->y)) checkClickMoveTo(tap->x, tap->y, 0);
}

bool GameScr::checkSingleClickEarly() {
  const GameCanvas& c = main_.gameCanvas();
  const int32_t x = cmx + c.px, y = cmy + c.py;
  const auto me = main_.world().myCharz();
  const auto o = findClickToItem(main_.mapState(), *me, x, y);
  if (!o) return false;
  // A tap on what is already in focus acts on it at once, and walks no more.
  const auto mob = me->mobFocus.lock();
  if (is(*o, mob) || is(*o, me->itemFocus.lock())) {
    if (is(*o, mob)) main_.features().publish(event::FocusedMobTapped{mob->templateId});
    main_.fighting().doDoubleClickToObj(*o);
    return true;
  }
  if (main_.tileMap().mapID == WALK_TO_FOCUSED_NPC_MAP && is(*o, me->npcFocus.lock())) {
    checkClickMoveTo(x, y, 0);
    return false;
  }
  if (!me->skillPaint) {
    std::visit([&](const auto& obj) { me->FocusManualTo(obj); }, *o);
  }
  return false;
}

void GameScr::checkSingleClick() {
  if (isLockKey) return;
  const GameCanvas& c = main_.gameCanvas();
  const int32_t x = lastClickCMX + c.px, y = lastClickCMY + c.py;
  if (!tapTakenByLabel(x, y)) checkClickMoveTo(x, y, 0);
}

void GameScr::checkDoubleClick() {
  if (isLockKey) return;
  const GameCanvas& c = main_.gameCanvas();
  const int32_t x = lastClickCMX + c.px, y = lastClickCMY + c.py;
  const auto me = main_.world().myCharz();
  Fighting& fighting = main_.fighting();
  const auto o = findClickToItem(main_.mapState(), *me, x, y);
  if (!o) {
    // On a desktop a double click on the ground is two clicks, not a walk of its own.
    if (!tapTakenByLabel(x, y) && !main_.isPC) checkClickMoveTo(x, y, 0);
    return;
  }
  if (const auto* m = std::get_if<std::shared_ptr<Mob>>(&*o); m && !fighting.isMeCanAttackMob(m->get())) {
    checkClickMoveTo(x, y, 0);
  } else if (main_.tileMap().mapID == WALK_TO_FOCUSED_NPC_MAP && is(*o, me->npcFocus.lock())) {
    checkClickMoveTo(x, y, 0);
  } else {
    fighting.doDoubleClickToObj(*o);  // it refuses an object behind a ceiling or kept by the question
  }
}

bool GameScr::tapTakenByLabel(int32_t x, int32_t y) {
  for (const auto& popup : main_.popUps().vPopups) {
    if (!popup || !popup->isPaint || popup->isHide || popup->action == 0) continue;
    const int32_t lines = std::max<int32_t>(1, static_cast<int32_t>(popup->says.size()));
    if (std::abs(x - popup->cx) <= 40 && y >= popup->cy - 16 && y <= popup->cy + 12 * (lines - 1) + 4) {
      main_.gameCanvas().clearAllPointerEvent();
      main_.actions().useExit(popup->waypoint.lock(), popup->action);
      return true;
    }
  }
  return false;
}

void GameScr::checkClickMoveTo(int32_t xClick, int32_t yClick, int32_t /*index*/) {
  // A feature's panel or the chat field keeps the tap.
  const GameCanvas& c = main_.gameCanvas();
  if (main_.features().holdsMapTaps() || c.isChatOpen) return;
  // The stick's zone and the strip of its buttons keep their taps.
  if (gamePad && gamePad->disableClickMove(isAnalog, c.px, c.py)) return;
  const auto me = main_.world().myCharz();
  const TileMap& tm = main_.tileMap();
  me->isAttack = false;
  if (xClick > tm.pxw - EDGE_TAP && xClick < tm.pxw) {
    me->currentMovePoint = MovePoint{tm.pxw, yClick, 0, 0};
    me->hasCurrentMovePoint = true;
    return;
  }
  if (xClick >= 1 && xClick < EDGE_TAP) {
    me->currentMovePoint = MovePoint{0, yClick, 0, 0};
    me->hasCurrentMovePoint = true;
    return;
  }
  clickToX = xClick;
  clickToY = yClick;
  clickOnTileTop = false;
  me->delayFall = 0;
  const int32_t depth = me->canFly && me->cMP > 0 ? 0 : 1000;
  if (clickToY > me->cy && std::abs(clickToX - me->cx) < 12) return;
  for (int32_t k = 0; k < depth + 60 && clickToY + k < tm.pxh - 24; k += 24) {
    if (isSurface(tm, clickToX, clickToY + k)) {
      clickToY = tm.tileYofPixel(clickToY + k);
      clickOnTileTop = true;
      break;
    }
  }
  for (int32_t k = 0; k < depth + 40; k += 24) {
    if (isSurface(tm, clickToX, clickToY - k)) {
      clickToY = tm.tileYofPixel(clickToY - k);
      clickOnTileTop = true;
      break;
    }
  }
  clickMoving = true;
  clickMovingRed = false;
  clickMovingP1 = clickOnTileTop ? std::min(clickToY, yClick) : 30;
  if (!clickOnTileTop && clickToY < me->cy - 50) me->delayFall = 20;
  clickMovingTimeOut = 30;
  main_.mapState().auto_ = 0;
  me->holder = false;
  me->currentMovePoint = MovePoint{clickToX, clickToY, 0, 0};
  me->hasCurrentMovePoint = true;
  me->cdir = clickToX < me->cx ? -1 : 1;
  me->endMovePointCommand = nullptr;
  main_.mapState().isAutoPlay = false;
}

}  // namespace kvo
