// The game screen's logic step: the variant's features, their hotkeys, every object of the
// map, the camera that follows the own character, the bars; and its key pass: the skill
// digits, taps on the map, then the movement keys (game/MovementKeys.h).
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "game/Actions.h"
#include "game/AutoPlay.h"
#include "game/FeatureRegistry.h"
#include "platform/base/mSystem.h"
#include "game/Fighting.h"
#include "game/MovementKeys.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/CanvasLayer.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/Pace.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t SHAKING_MAP = 137;
constexpr int32_t REPORT_PERIOD = 100;   // position reports per movement report
constexpr int32_t INJURY_STEPS = 20;     // a bar shows an injury this long before it eases
constexpr int32_t RELEASE_IMAGES_PERIOD = 4000, RELEASE_IMAGES_AT = 1000;

template <class T, class F>
void forEachLive(MyVector<std::shared_ptr<T>>& list, F&& f) {
  // By index: an update may add to the list it is walking.
  for (int i = 0; i < list.size(); ++i)
    if (auto item = list.elementAt(i)) f(*item);
}

void easeBar(bool& injured, int32_t& shownSteps, int64_t& shown, int64_t actual) {
  if (injured) {
    if (++shownSteps >= INJURY_STEPS) {
      shownSteps = 0;
      injured = false;
    }
  } else if (shown > actual) {
    shown -= std::max<int64_t>(1, (shown - actual) / 2);
  } else {
    shown = actual;
  }
}

}  // namespace

void GameScr::update() {
  try {
    updateWorld();
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameScr.update", e.what());
  } catch (...) {
    mSystem::logLoiNong("GameScr.update", "unknown error");
  }
  // What the motion queued before any failure still goes out.
  main_.actions().run(intents_);
  // Sprites no longer drawn are loaded again on their next use.
  if (main_.gameCanvas().gameTick % RELEASE_IMAGES_PERIOD == RELEASE_IMAGES_AT) spriteCache.clear();
}

void GameScr::updateWorld() {
  GameCanvas& c = main_.gameCanvas();
  MapState& map = main_.mapState();
  FeatureRegistry& features = main_.features();
  features.step();
  InputBinder& in = c.input;
  const bool panelShown = c.panel != nullptr && c.panel->isShown();
  // The features may take a hotkey; otherwise Tab (and the right soft key without a panel or
  // a menu) focuses the next object and Q picks up the nearest item.
  Fighting& fighting = main_.fighting();
  if (in.take(InputAction::NextFocus) && !features.hotkey(InputAction::NextFocus)) fighting.findNextFocusByKey();
  if (!panelShown && !menu && in.take(InputAction::RightSoft) && !features.hotkey(InputAction::NextFocus))
    fighting.findNextFocusByKey();
  if (in.take(InputAction::PickItem) && !features.hotkey(InputAction::PickItem)) fighting.searchItem();
  if (c.gameTick % 100 == 0 && main_.tileMap().mapID == SHAKING_MAP) shock_scr = 30;
  if (map.isAutoPlay && c.gameTick % AutoPlay::EVERY_STEPS == 0) main_.autoPlay().run(c.gameTick, c.isTouch);
  c.isContinueToLogin = false;
  updateMovementReport();
  if (map.lockTick > 0 && --map.lockTick == 0) main_.controller().isStopReadMessage = false;
  updateCamera();

  StepContext ctx = stepContext(intents_);
  forEachLive(map.vCharInMap, [&](Char& ch) { ch.update(ctx); });
  const auto me = main_.world().myCharz();
  main_.movementKeys().endRunWithoutSideKey();
  me->update(ctx);
  if (popUpYesNo && !popUpYesNo->update()) popUpYesNo.reset();  // it ran out: nothing runs
  followOwnCharacter(*me);
  forEachLive(map.vMob, [](Mob& m) { m.update(); });
  forEachLive(map.vNpc, [&](Npc& n) { n.update(ctx); });

  const auto& onScreenSkill = map.skillSlots.onScreenSkill;
  nSkill = static_cast<int32_t>(onScreenSkill.size());
  while (nSkill > 0 && !onScreenSkill[static_cast<size_t>(nSkill - 1)]) --nSkill;
  if (nSkill == 1 && c.isTouch) {
    xSkill = -200;
  } else if (xSkill < 0) {
    setSkillBarPosition();
  }

  map.updateDust();
  if (shock_scr > 0) --shock_scr;
  if (clickMovingTimeOut > 0) --clickMovingTimeOut;
  if (arrivalSteps > 0) --arrivalSteps;
  forEachLive(map.vItemMap, [](ItemMap& i) { i.update(); });
  if (auto viewed = currentCharViewInfo.lock(); viewed && viewed != me) viewed->update(ctx);
  if (++runArrow >= 4) runArrow = 0;
  updateBars();
  fighting.step();
  takeWorldEvents();
  takeServerMenu();
  updateDeathCommands();
  if (isMeCallWishSpirit && cmy > yR - 100) --cmy;
  chatField.update();
}

StepContext GameScr::stepContext(Intents& intents) {
  const GameCanvas& c = main_.gameCanvas();
  return StepContext{main_.tileMap(), main_.mapState(), main_.world(), main_.pace(), intents,
                     c.gameTick, cmx, c.w, main_.controller().isStopReadMessage.load()};
}

void GameScr::followOwnCharacter(const Char& me) {
  if (!me.cmtoChar) return;
  cmtoX = me.cx - gW2;
  cmtoY = me.cy - gH23;
  if (!main_.gameCanvas().isTouchControl) cmtoX += me.cdir * gW6;
}

MapView GameScr::view() const {
  const GameCanvas& c = main_.gameCanvas();
  return MapView{cmx, cmy, c.w, c.h};
}

void GameScr::startWaitDlg() { main_.gameCanvas().startWaitDlg(); }
void GameScr::clearKeyHold() { main_.gameCanvas().clearKeyHold(); }
void GameScr::clearKeyPressed() { main_.gameCanvas().clearKeyPressed(); }

void GameScr::updateMovementReport() {
  int32_t& tickMove = main_.mapState().tickMove;
  const int64_t now = mSystem::currentTimeMillis();
  if (tickMove == 1) lastTick = now;
  if (tickMove == REPORT_PERIOD) {
    tickMove = 0;
    currTick = now;
    main_.service().checkMMove(static_cast<int>((currTick - lastTick) / 1000));
  }
}

void GameScr::updateBars() {
  const auto me = main_.world().myCharz();
  easeBar(isInjureHp, twHp, dHP, me->cHP);
  easeBar(isInjureMp, twMp, dMP, me->cMP);
}

void GameScr::updateCamera() {
  if (isPaintOther) return;
  if (cmx != cmtoX || cmy != cmtoY) {
    const Pace& pace = main_.pace();
    cmvx = pace.PaceNhan((cmtoX - cmx) * 4);
    cmvy = pace.PaceNhan((cmtoY - cmy) * 4);
    cmdx += cmvx;
    cmx += cmdx >> 4;
    cmdx &= 15;
    cmdy += cmvy;
    cmy += cmdy >> 4;
    cmdy &= 15;
    if (cmx < 24) cmx = 24;
    if (cmx > cmxLim) cmx = cmxLim;
    if (cmy < 0) cmy = 0;
    if (cmy > cmyLim) cmy = cmyLim;
  }
  const TileMap& tm = main_.tileMap();
  gssx = std::max(0, cmx / tm.size - 1);
  gssy = std::max(0, cmy / tm.size);
  gssxe = gssx + gssw;
  gssye = std::min(cmy / tm.size + gssh, tm.tmh - 1);
}

void GameScr::setCharJump(int32_t cvx) { main_.movementKeys().setCharJump(cvx); }

// ---- key pass --------------------------------------------------------------------------

void GameScr::updateKey() {
  mScreen::updateKey();
  // A modal dialog keeps the keys and taps for itself, and an open menu its own.
  if (main_.gameCanvas().currentDialog != nullptr || menuKeys()) return;
  typedAnswer();
  // A touch build's pad (the anti-bot keys among it); a desktop has the question's keys alone.
  if (touchPadShown()) {
    updateKeyTouchControl();
  } else if (main_.mapState().capcha.isOpen()) {
    updateKeyTouchCapcha();
  }
  fightKeys();
  main_.autoPlay().stopOnMovement(main_.gameCanvas().input);
  checkClick();
  // Nothing moves the character while a map change holds the keys.
  if (main_.world().isLockKey || isLockKey) {
    main_.fighting().doSeleckSkillFlag = false;
    return;
  }
  main_.movementKeys().pass(main_.gameCanvas().gameTick);
}

}  // namespace kvo
