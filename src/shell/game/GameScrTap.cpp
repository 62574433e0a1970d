// Taps on the map: the early pass at a release (acting on a focused monster or item, focusing
// another object), the single tap on the next step (a popup's, else a walk there), the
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
#include "world/Char.h"
#include "world/PopUp.h"
#include "shell/CanvasLayer.h"
#include "shell/Command.h"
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
  if (popUpYesNo && popUpYesNo->cmdYes && popUpYesNo->cmdYes->isPointerPressInside()) {
    acceptYesNoPopUp();
    return;
  }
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

bool GameScr::walksPastBystander(const Char& me, const MapObject& o) const {
  const auto focused = me.charFocus.lock();
  const auto* tapped = std::get_if<std::shared_ptr<Char>>(&o);
  if (!me.isAttacPlayerStatus() || !focused || !tapped || !*tapped) return false;
  const Char& other = **tapped;
  return &other != focused.get() && other.cTypePk != Char::PK_TUDO && !other.isAttacPlayerStatus();
}

bool GameScr::checkSingleClickEarly() {
  const GameCanvas& c = main_.gameCanvas();
  const int32_t x = cmx + c.px, y = cmy + c.py;
  const auto me = main_.world().myCharz();
  // A tap that cuts a skill short does not also move the focus.
  const bool skillWasRunning = me->skillPaint != nullptr;
  main_.fighting().cancelAttack();
  const auto o = findClickToItem(main_.mapState(), *me, x, y);
  if (!o) return false;
  if (walksPastBystander(*me, *o)) {
    checkClickMoveTo(x, y, 0);
    return false;
  }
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
  if (!skillWasRunning) {
    std::visit([&](const auto& obj) { me->FocusManualTo(obj); }, *o);
    stopMoving(*o);
  }
  return false;
}

void GameScr::checkSingleClick() {
  if (isLockKey) return;
  const GameCanvas& c = main_.gameCanvas();
  const int32_t x = lastClickCMX + c.px, y = lastClickCMY + c.py;
  if (!checkClickToPopup(x, y) && !checkClipTopChatPopUp()) checkClickMoveTo(x, y, 0);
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
    if (!checkClickToPopup(x, y) && !checkClipTopChatPopUp() && !main_.isPC) checkClickMoveTo(x, y, 0);
    return;
  }
  if (const auto* m = std::get_if<std::shared_ptr<Mob>>(&*o); m && !fighting.isMeCanAttackMob(m->get())) {
    checkClickMoveTo(x, y, 0);
  } else if (fighting.refusesDoubleTap(*o)) {
    // nothing: out of reach, or kept by the anti-bot question
  } else if (walksPastBystander(*me, *o) ||
             (main_.tileMap().mapID == WALK_TO_FOCUSED_NPC_MAP && is(*o, me->npcFocus.lock()))) {
    checkClickMoveTo(x, y, 0);
  } else {
    fighting.doDoubleClickToObj(*o);
  }
}

bool GameScr::checkClickToPopup(int32_t x, int32_t y) { return tapTakenByLabel(x, y) || tapOnInvitation(); }

bool GameScr::checkClipTopChatPopUp() const {
  const GameCanvas& c = main_.gameCanvas();
  return shown(c.currChatPopup) || shown(c.serverChatPopup);
}

bool GameScr::tapOnInvitation() const {
  const GameCanvas& c = main_.gameCanvas();
  return popUpYesNo && popUpYesNo->contains(c.px, c.py);
}

void GameScr::startYesNoPopUp(const std::string& info, std::shared_ptr<Command> cmdYes, std::shared_ptr<Command> cmdNo) {
  popUpYesNo = std::make_unique<PopUpYesNo>(main_);
  popUpYesNo->setPopUp(info, std::move(cmdYes), std::move(cmdNo));
}

void GameScr::acceptYesNoPopUp() {
  const PopUpYesNo* accepted = popUpYesNo.get();
  const auto yes = accepted->cmdYes;  // the action may drop the popup that holds it
  yes->performAction();
  if (popUpYesNo.get() == accepted) popUpYesNo.reset();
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
