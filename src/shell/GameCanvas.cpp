/*
 * Runs one variant's canvas: a step takes pointer and key state to the topmost layer and the
 * current screen, then turns connection flags into dialogs or a return to the server screen, and a
 * frame draws the layers from back to front. Pointer calls set flags between steps; updateStep
 * reads them and clears the key presses and the release pulse at its end. A lost main connection
 * raises resetToLoginScr instead of switching at once, so the teardown runs at one place in the
 * next step. Loading and login waits are flags that put a curtain over the screen.
 */
#include "shell/GameCanvas.h"

#include <cstdlib>
#include <exception>

#include "game/FeatureRegistry.h"
#include "platform/Engine.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "shell/CanvasLayer.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameMidlet.h"
#include "protocol/ISessionControl.h"
#include "shell/IServerScreen.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "shell/Menu.h"
#include "shell/MotherCanvas.h"
#include "shell/MsgDlg.h"
#include "shell/NutCuuHo.h"
#include "shell/Paint.h"
#include "shell/SplashScr.h"
#include "shell/VariantClient.h"
#include "shell/mScreen.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "world/Char.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

GameCanvas::GameCanvas(Main& main)
    : charFigure(main), infoDlg(main), input(keyPressed, keyHold, keyReleased, main.isPC),
      popupMenu_(std::make_unique<Menu>(main)), main_(main) {
  msgdlg = std::make_unique<MsgDlg>(main, w);
  menu = popupMenu_.get();
}

GameCanvas::~GameCanvas() = default;

// ---------------------------------------------------------------------------------------
// Start-up

void GameCanvas::initGame() {
  const int64_t now = mSystem::currentTimeMillis();
  timefps = timeup = now + 1000;
  count = 1;
  timeTickEff1 = timeTickEff2 = now;

  Rms& rms = main_.rms();
  const int languageVersion = rms.loadRMSInt("languageVersion");
  if (languageVersion != 2) {
    // -1 is taken as nothing stored, so there is nothing to clear. The new number is saved after
    // the clearing, which could otherwise remove it.
    if (languageVersion != -1) main_.doClearRMS();
    rms.saveRMSInt("languageVersion", 2);
  }
  const std::string& version = main_.midlet()->VERSION;
  clearOldData = rms.loadRMSInt(version);
  // The version string itself is the key: a version not yet marked with 1 clears the stored data,
  // then leaves its mark.
  if (clearOldData != 1) {
    main_.doClearRMS();
    rms.saveRMSInt(version, 1);
  }

  MotherCanvas& mother = *main_.motherCanvas();
  mother.setChildCanvas(this);
  setCanvasSize(mother.getWidthz(), mother.getHeightz());
  isTouch = true;

  // Replaces the constructor's dialog, which was made before the canvas had this size; a pointer
  // to the old one ends here.
  msgdlg = std::make_unique<MsgDlg>(main_, w);
  if (h <= 160) {
    hTab = 15;
    cmdH = 17;
  }
  ITEM_HEIGHT = main_.fonts().tahoma_8b.getHeight() + 8;
  readStoredOptions();
  imgNut = loadImage("/ui/nut.png");
  imgNutF = loadImage("/ui/nutf.png");
  // The kept screens; the server and login screens register with this canvas.
  main_.serverListScreen();
  main_.serverScr();
  main_.loginScr();
  main_.chooseCharScr();
}

// Integer division cuts the fractions, and the products come first: at 320 wide, wd3 is 106 and
// w2d3 is 213, not 212. Widths 240 to 319 count as touch control on a small screen, 320 and up as
// large.
void GameCanvas::setCanvasSize(int width, int height) {
  w = width;
  h = height;
  hw = w / 2;
  hh = h / 2;
  wd3 = w / 3;
  hd3 = h / 3;
  w2d3 = 2 * w / 3;
  h2d3 = 2 * h / 3;
  w3d4 = 3 * w / 4;
  h3d4 = 3 * h / 4;
  wd6 = w / 6;
  hd6 = h / 6;
  isTouchControl = w >= 240;
  isTouchControlSmallScreen = w <= 319;
  isTouchControlLargeScreen = w >= 320;
}

// The size goes through the mother canvas, and its getWidthz and getHeightz decide what this
// canvas gets. The dialog and the current screen are told last, so that their layouts can read the
// new w and h.
void GameCanvas::screenResized(int width, int height) {
  MotherCanvas& mother = *main_.motherCanvas();
  mother.resize(width, height);
  setCanvasSize(mother.getWidthz(), mother.getHeightz());
  msgdlg->canvasResized();
  if (currentScreen != nullptr) currentScreen->canvasResized();
}

void GameCanvas::readStoredOptions() {
  Rms& rms = main_.rms();
  const int storedType = rms.loadRMSInt("clienttype");
  if (storedType >= 0 && storedType < 8) {
    clientType = storedType;
  } else {
    rms.saveRMSInt("clienttype", clientType);
  }
  lowGraphic = rms.loadRMSInt("lowGraphic") == 1;
  serverchat = rms.loadRMSInt("serverchat");
  isPaintAura = rms.loadRMSInt("isPaintAura") != 0;
  isPaintAura2 = rms.loadRMSInt("isPaintAura2") != 0;
}

// ---------------------------------------------------------------------------------------
// Frame step

void GameCanvas::update() {
  // An exception ends this step but does not leave the canvas. What follows it in updateStep is
  // skipped, clearKeyPressed included.
  try {
    updateStep();
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameCanvas.update", e.what());
  } catch (...) {
    mSystem::logLoiNong("GameCanvas.update", "unknown error");
  }
}

void GameCanvas::updateStep() {
  const int64_t now = mSystem::currentTimeMillis();
  // max keeps the steps counted in the last finished second. The mark moves by 1000, not to now,
  // so after a stall of 5 seconds it catches up over the next steps.
  if (now > timefps) {
    timefps += 1000;
    max = fps;
    fps = 0;
  }
  ++fps;
  if (!messageServer.empty() && !thongBaoTest) {
    startserverThongBao(messageServer.front());
    messageServer.pop_front();
  }
  if (gameTick % 5 == 0) timeNow = now;
  if (!main_.isKeyboardVisible()) {
    main_.g().addYWhenOpenKeyBoard = 0;
    timeOpenKeyBoard = 0;
  } else if (++timeOpenKeyBoard > (clientType == 6 ? 5 : 10)) {
    // The offset for the open keyboard ends on its 11th step, or on the 6th for clientType 6.
    main_.g().addYWhenOpenKeyBoard = 0;
  }
  updatePulses(now);
  if (taskTick > 0) --taskTick;
  if (++gameTick > 10000) {
    if (loginScr != nullptr && currentScreen == loginScr && now - lastTimePress > 20000) {
      startOKDlg(main_.resources().maychutathoacmatsong);
    }
    gameTick = 0;
  }
  main_.client().runLoginSteps();
  if (currentScreen != nullptr) routeInput();
  infoDlg.update();
  // Lowered before the reset runs, so a raise during it is kept. One raised by the network
  // handlers below waits for the next step, because this test is already past.
  if (resetToLoginScr) {
    resetToLoginScr = false;
    doResetToLoginScr(serverScreen != nullptr ? serverScreen->screen() : main_.splashScreen());
  }
  handleNetworkEvents();
  if (main_.isResume) {
    main_.isResume = false;
    if (currentDialog != nullptr && currentDialog->left) {
      std::shared_ptr<Command> cmd = currentDialog->left;
      cmd->performAction();
    }
  }
  updateMarquee();
  // The keys and the release pulse belong to this step only.
  clearKeyPressed();
}

// Each flag is true for one step, then the time starts again from now; a late step lengthens the
// gap and gives no burst of pulses.
void GameCanvas::updatePulses(int64_t now) {
  isEff1 = now - timeTickEff1 >= EFF1_MS;
  if (isEff1) timeTickEff1 = now;
  isEff2 = now - timeTickEff2 >= EFF2_MS;
  if (isEff2) timeTickEff2 = now;
}

// At most one layer gets update, in the order of these tests, except that panel2 follows panel.
// The screen's update still runs beneath it unless loading. updateKey stops just for panel and
// serverChatPopup, so a dialog, a menu or currChatPopup must use up the keys and taps it takes, as
// Dialog::fires does.
void GameCanvas::routeInput() {
  if (shown(serverChatPopup)) {
    serverChatPopup->update();
  } else if (shown(currChatPopup)) {
    currChatPopup->update();
  } else if (currentDialog != nullptr) {
    currentDialog->update();
  } else if (shown(menu)) {
    menu->update();
  } else if (shown(panel)) {
    panel->update();
    if (shown(panel2)) panel2->update();
  } else if (screenIsGameScr()) {
    main_.panel().tapOpenButton();
  }
  if (!isLoading && currentScreen != nullptr) currentScreen->update();
  if (!shown(panel) && !shown(serverChatPopup) && currentScreen != nullptr) {
    currentScreen->updateKey();
  }
}

void GameCanvas::updateMarquee() {
  // At w = 320 the text moves 2 units a step from 260 and reaches 60 after 100 steps. It then
  // rests, and the 151st resting step, arrival included, removes it. Other screens pause the
  // count.
  if (!thongBaoTest || !screenIsGameScr()) return;
  xThongBaoTranslate += dir_ * 2;
  if (xThongBaoTranslate > 60) return;
  dir_ = 0;
  if (++tickWaitThongBao > 150) {
    tickWaitThongBao = 0;
    thongBaoTest.reset();
  }
}

// ---------------------------------------------------------------------------------------
// Network events

void GameCanvas::handleNetworkEvents() {
  Controller& ctl = main_.controller();
  // Each flag is taken before handling, so a flag raised twice before this step counts once
  // and one raised again while handling waits for the next step.
  if (ctl.isConnectOK.exchange(false)) handleConnected(ctl.isMain);
  if (ctl.isDisconnected.exchange(false)) handleDisconnected(ctl.isMain);
  if (ctl.isConnectionFail.exchange(false)) handleConnectionFail(ctl.isMain);
}

void GameCanvas::handleConnected(bool isMain) {
  if (!isMain) {
    main_.session2().sendClientInfo();
    return;
  }
  if (serverScreen != nullptr) {
    main_.midlet()->IP = serverScreen->selectedHost();
    main_.midlet()->PORT = serverScreen->selectedPort();
    serverScreen->onMainConnected();
  }
  main_.session().sendClientInfo();
}

void GameCanvas::handleDisconnected(bool isMain) {
  if (isMain) {
    onDisconnected();
    return;
  }
  if (serverScreen != nullptr && currentScreen == &serverScreen->screen()) {
    serverScreen->cancel();
  } else if (loginScr != nullptr && currentScreen == loginScr) {
    onDisconnected();
  }
}

void GameCanvas::handleConnectionFail(bool isMain) {
  mSystem::debug("connect fail");
  if (isMain) {
    if (main_.session().isCompareIPConnect()) onConnectionFail();
    return;
  }
  if (serverScreen != nullptr && currentScreen == &serverScreen->screen()) {
    if (serverScreen->isGetData()) serverScreen->setTestConnect(0);
    serverScreen->cancel();
  } else if (loginScr != nullptr && currentScreen == loginScr) {
    onConnectionFail();
  }
}

void GameCanvas::closeSessions() {
  main_.session().clearSendingMessage();
  main_.session2().clearSendingMessage();
  main_.session().close();
  main_.session2().close();
}

void GameCanvas::onDisconnected() {
  Controller& ctl = main_.controller();
  // Drops a failure raised together with the disconnect, so handleNetworkEvents does not report
  // the same loss twice.
  ctl.isConnectionFail = false;
  // The canvas's own isResume, not the main_.isResume that updateStep tests.
  isResume = true;
  closeSessions();
  const mResources& r = main_.resources();
  if (ctl.isLoadingData) {
    resetToLoginScr = true;
    startOK(r.pls_restart_game_error, EXIT_CLIENT, {});
    // Clears a raise that came while the sessions were closing; it would put this dialog up again.
    ctl.isDisconnected = false;
    return;
  }
  main_.world().isLoadingMap = false;
  if (ctl.isMain && serverScreen != nullptr) serverScreen->setTestConnect(0);
  resetToLoginScr = true;
  startOKDlg(r.maychutathoacmatsong);
  clearKeyHold();
  clearKeyPressed();
}

void GameCanvas::onConnectionFail() {
  Controller& ctl = main_.controller();
  const mResources& r = main_.resources();
  // On the splash screen the next server is tried at once and no reset is raised; when there is
  // none left, exit is the one choice offered.
  if (currentScreen == main_.splashScreenIfAny()) {
    if (serverScreen != nullptr && serverScreen->thuMayChuKeTiep()) {
      connect();
    } else {
      startOK(r.pls_restart_game_error, EXIT_CLIENT, {});
    }
    return;
  }
  main_.session().clearSendingMessage();
  main_.session2().clearSendingMessage();
  if (serverScreen != nullptr) serverScreen->clearWait();
  if (ctl.isLoadingData) {
    resetToLoginScr = true;
    startOK(r.pls_restart_game_error, EXIT_CLIENT, {});
    ctl.isConnectionFail = false;
    return;
  }
  isResume = true;
  isContinueToLogin = false;
  resetToLoginScr = true;
  if (serverScreen != nullptr) {
    main_.midlet()->IP = serverScreen->selectedHost();
    if (currentScreen == &serverScreen->screen()) {
      // endDlg comes first, or it would close a dialog that the two calls after it put up.
      endDlg();
      serverScreen->attemptFailed();
      serverScreen->reloadAndShow();
    } else {
      serverScreen->resetDeadConnections();
    }
    if (ctl.isMain) serverScreen->setTestConnect(0);
  }
  main_.world().isLoadingMap = false;
  clearKeyHold();
  clearKeyPressed();
}

// The character, the menu, the features and both sessions are cleared or closed before the new
// screen shows, so the play state is gone by switchToMe. currentDialog is not touched here, so a
// notice raised with resetToLoginScr is not closed by this code.
void GameCanvas::doResetToLoginScr(mScreen& screen) {
  isContinueToLogin = false;
  TileMap& tileMap = main_.tileMap();
  tileMap.bgType = 0;
  tileMap.lastType = 0;
  main_.world().clearMyChar();
  main_.mapState().resetAllvector();
  GameScr& gameScr = main_.gameScr();
  infoDlg.hide();
  main_.controller().isStopReadMessage = false;
  main_.controller().setStage(Stage::Connected);  // the next connection logs in again
  gameScr.loadCamera(true, -1, -1);
  gameScr.cmx = gameScr.cmtoX = 100;
  popupMenu_->close();
  main_.features().resetToLogin();
  main_.session().close();
  main_.session2().close();
  screen.switchToMe();
  if (serverScreen != nullptr && &screen == &serverScreen->screen()) serverScreen->afterReset();
}

// Does nothing while connected, so a repeated call opens no second connection.
void GameCanvas::connect() {
  ISessionControl& session = main_.session();
  if (!session.isConnected()) session.connect(main_.midlet()->IP, main_.midlet()->PORT);
}

void GameCanvas::connect2() {
  ISessionControl& session = main_.session2();
  if (!session.isConnected()) session.connect(main_.midlet()->IP2, main_.midlet()->PORT2);
}

// ---------------------------------------------------------------------------------------
// Dialogs

void GameCanvas::startOKDlg(const std::string& info) {
  // These notices share one msgdlg, so a new text and its commands replace the ones still showing.
  main_.closeKeyBoard();
  msgdlg->setInfo(info, nullptr,
                  std::make_shared<Command>(main_, main_.resources().OK, this, CLOSE_DIALOG),
                  nullptr);
  msgdlg->show();
}

// The bool picks this overload and its value is not read. isWait, set after setInfo and show, lets
// endLoginWaits close this notice and leave ordinary messages standing.
void GameCanvas::startOKDlg(const std::string& info, bool /*isError*/) {
  main_.closeKeyBoard();
  msgdlg->setInfo(info, nullptr,
                  std::make_shared<Command>(main_, main_.resources().CANCEL, this, CLOSE_DIALOG),
                  nullptr);
  msgdlg->show();
  msgdlg->isWait = true;
}

void GameCanvas::startWaitDlg(const std::string& info) { startOKDlg(info, true); }

// Opens no dialog: it raises the map wait, which draws the curtain. endDlg does not lower that
// flag, so whoever ends the wait must, as endLoginWaits does.
void GameCanvas::startWaitDlg() {
  main_.closeKeyBoard();
  main_.world().isLoadingMap = true;
}

void GameCanvas::startOK(const std::string& info, int32_t actionID, std::any p) {
  main_.closeKeyBoard();
  msgdlg->setInfo(info, nullptr,
                  std::make_shared<Command>(main_, main_.resources().OK, this, actionID,
                                            std::move(p)),
                  nullptr);
  msgdlg->show();
}

// The blank centre command makes the Fire key answer yes, so pYes is copied for two commands and
// must not be moved into the first.
void GameCanvas::startYesNoDlg(const std::string& info, int32_t iYes, std::any pYes,
                               int32_t iNo, std::any pNo) {
  main_.closeKeyBoard();
  const mResources& r = main_.resources();
  msgdlg->setInfo(info, std::make_shared<Command>(main_, r.YES, this, iYes, pYes),
                  std::make_shared<Command>(main_, "", this, iYes, pYes),
                  std::make_shared<Command>(main_, r.NO, this, iNo, std::move(pNo)));
  msgdlg->show();
}

void GameCanvas::startYesNoDlg(const std::string& info, std::shared_ptr<Command> cmdYes,
                               std::shared_ptr<Command> cmdNo) {
  main_.closeKeyBoard();
  msgdlg->setInfo(info, std::move(cmdYes), nullptr, std::move(cmdNo));
  msgdlg->show();
}

void GameCanvas::endDlg() {
  currentDialog = nullptr;
  infoDlg.hide();
}

void GameCanvas::startserverThongBao(const std::string& msg) {
  thongBaoTest = msg;
  dir_ = -1;
  xThongBaoTranslate = w - 60;
}

// Not the same test as the curtain's in paintFrame: this one counts infoDlg and leaves out the
// server screen's waits.
bool GameCanvas::isWaiting() const {
  return infoDlg.isShow || main_.world().isLoadingMap || isContinueToLogin;
}

void GameCanvas::perform(int32_t idAction, const std::any& p) {
  switch (idAction) {
    case OPEN_LINK:
      if (const auto* url = std::any_cast<std::string>(&p)) main_.midlet()->platformRequest(*url);
      break;
    case CLOSE_DIALOG:
      infoDlg.hide();
      currentDialog = nullptr;
      break;
    case EXIT_CLIENT:
      main_.midlet()->exit();
      break;
    case DATA_DOWNLOADED:
    case RETRY_LOGIN:
      endDlg();
      if (serverScreen != nullptr) serverScreen->onCanvasAction(idAction);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Draw

void GameCanvas::paint(mGraphics& g) {
  try {
    paintFrame(g);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameCanvas.paint", e.what());
  } catch (...) {
    mSystem::logLoiNong("GameCanvas.paint", "unknown error");
  }
}

// Later calls draw on top. The dialog follows the curtain, so a notice can be read during a wait,
// and the translation is undone after the screen because its paint may leave one set.
void GameCanvas::paintFrame(mGraphics& g) {
  if (currentScreen != nullptr) currentScreen->paint(g);
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, w, h);
  if (shown(panel)) panel->paint(g);
  if (shown(panel2)) panel2->paint(g);
  infoDlg.paint(g);
  if (shown(menu)) menu->paint(g);
  if (shown(currChatPopup)) currChatPopup->paint(g);
  if (shown(serverChatPopup)) serverChatPopup->paint(g);
  const bool waiting = main_.world().isLoadingMap || isContinueToLogin ||
                       (serverScreen != nullptr &&
                        (serverScreen->waitToLogin() || serverScreen->isWait()));
  if (waiting) paintWaitCurtain(g);
  if (currentDialog != nullptr) currentDialog->paint(g);
  // A message since the last frame shows the connection is alive: the loading wait starts over.
  if (const int64_t handled = main_.controller().messagesHandled(); handled != messagesSeen_) {
    messagesSeen_ = handled;
    timeLoading = Controller::LOADING_TICKS;
  }
  // After the message check above, so a fresh message refills timeLoading before it is counted
  // down.
  if (waiting) runLoadingWatchdog();
  g.resetClip();
  if (thongBaoTest && screenIsGameScr()) {
    g.setClip(60, h / 4 - 2, w - 60, 16);
    main_.fonts().tahoma_7b_white.drawString(g, *thongBaoTest, xThongBaoTranslate, h / 4,
                                             mFont::LEFT);
    g.resetClip();
  }
  // Drawing the button is also what reads its tap, so a shown panel turns both off.
  if (!shown(panel)) paintSwitchButton(g);
  if (screenIsGameScr()) main_.panel().paintOpenButton(g);
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  main_.nutCuuHo().paint(g);
}

// One turn takes 30 steps at 12 degrees each; the 300 degree arc leaves a gap that makes the
// turning visible.
void GameCanvas::paintWaitCurtain(mGraphics& g) {
  g.setColor(0x0B1020);
  g.fillRect(0, 0, w, h);
  const int r = 18;
  g.setColor(0xF2C94C);
  g.fillArc(hw - r, hh - r, 2 * r, 2 * r, (gameTick * 12) % 360, 300);
  g.drawString("Kovara Online", hw, hh + r + 6, 16 | 1, 10, true, 0xF2C94C);
  if (timeLogin >= 1) {
    main_.fonts().tahoma_7b_white.drawString(g, std::to_string(timeLogin) + " s", hw,
                                             hh + r + 22, mFont::CENTER);
  }
}

// Counts at most once a second, and just while timeLogin is not above 0. timeLoading goes back to
// 15 on reaching 0, so it does not end the wait by itself. Once timeBreakLoading has passed, the
// game screen is entered again or the login screen asks for a reset, and the mark moves on by 30
// seconds; 0 turns that off.
void GameCanvas::runLoadingWatchdog() {
  const int64_t now = mSystem::currentTimeMillis();
  if (timeLoading >= 1 && timeLogin <= 0) {
    // The curtain lasts as long as its own cause (a map loading, a login, the server
    // screen's attempt): turning every wait into a map wait left nothing to end it.
    if (now - TIMEOUT >= 1000) {
      --timeLoading;
      mSystem::debug("[COUNT] == " + std::to_string(timeLoading));
      if (timeLoading == 0) timeLoading = 15;
      TIMEOUT = now;
    }
  }
  if (timeBreakLoading > 0 && now > timeBreakLoading) {
    timeBreakLoading += 30000;
    if (screenIsGameScr()) {
      currentScreen->switchToMe();
    } else if (loginScr != nullptr && currentScreen == loginScr) {
      resetToLoginScr = true;
    }
  }
}

void GameCanvas::paintSwitchButton(mGraphics& g) {
  const int addY = main_.g().addYWhenOpenKeyBoard;
  const int bw = imgNut ? imgNut->getWidth() / std::max(1, main_.g().zoomLevel) : 30;
  const int bh = imgNut ? imgNut->getHeight() / std::max(1, main_.g().zoomLevel) : 30;
  const bool pressed = keyTouch == SWITCH_BUTTON_TOUCH;
  const std::optional<Image>& art = pressed ? imgNutF : imgNut;
  if (art) {
    g.drawImage(*art, xC - 20, yC + addY + 17, 1 | 2);
  } else {
    g.setColor(pressed ? 0xD9B978 : 0xF3DFB0);
    g.fillArc(xC - 20 - bw / 2, yC + addY + 17 - bh / 2, bw, bh, 0, 360);
    g.setColor(0x6B4419);
    g.drawArc(xC - 20 - bw / 2, yC + addY + 17 - bh / 2, bw, bh, 0, 360);
  }
  const VariantInfo& info = main_.info();
  const mFont& font = main_.fonts().tahoma_7b_dark;
  const size_t nl = info.switchCaption.find('\n');
  const int lineH = font.getHeight();
  font.drawString(g, info.switchCaption.substr(0, nl), xC - 19, yC + addY + 5, mFont::CENTER);
  if (nl != std::string::npos) {
    font.drawString(g, info.switchCaption.substr(nl + 1), xC - 19, yC + addY + 5 + lineH,
                    mFont::CENTER);
  }
  if (!isPointerHoldIn(xC - 35, yC + addY + 1, bw, bh)) return;
  if (isPointerDown) {
    keyTouch = SWITCH_BUTTON_TOUCH;
    isPointerJustDown = false;
  }
  if (isPointerClick && isPointerJustRelease) {
    main_.management().ChangeTab(info.switchTarget);
    isPointerClick = false;
    isPointerJustRelease = false;
    isPointerJustDown = false;
  }
}

bool GameCanvas::screenIsGameScr() const {
  return dynamic_cast<const GameScr*>(currentScreen) != nullptr;
}

// ---------------------------------------------------------------------------------------
// Pointer and keys

void GameCanvas::pointerPressed(int x, int y) {
  // isPointerClick means the press can still become a tap; a long drag or a release without a
  // press takes that back.
  isPointerDown = isPointerClick = isPointerJustDown = true;
  isPointerJustRelease = isPointerMove = false;
  px = pxFirst = pxLast = x;
  py = pyFirst = pyLast = y;
  lastTimePress = mSystem::currentTimeMillis();
}

void GameCanvas::pointerDragged(int x, int y) {
  // Measured from the first point, not the last, and not undone: a finger that goes out and
  // returns has lost its tap.
  if (std::abs(x - pxFirst) > DRAG_CLICK_LIMIT || std::abs(y - pyFirst) > DRAG_CLICK_LIMIT) {
    isPointerClick = false;
    isPointerMove = true;
  }
  px = x;
  py = y;
  arrPos[curPos] = {x, y};
  curPos = (curPos + 1) % static_cast<int32_t>(arrPos.size());
}

void GameCanvas::pointerReleased(int x, int y) {
  if (!isPointerDown) isPointerClick = false;  // a release with no press completes no tap
  isPointerDown = false;
  isPointerJustRelease = true;
  isPointerMove = false;
  keyTouch = -1;
  px = x;
  py = y;
}

// The first finger holds both the stick and the pointer. A second one takes the pointer and leaves
// the stick with the first: fingers 1 and 2 give stick 1 and pointer 2, and a finger 3 while both
// are down is ignored.
void GameCanvas::touchDown(int64_t finger, int x, int y) {
  if (!stickFinger_) {
    stickFinger_ = pointerFinger_ = finger;
    stick.press(x, y);
  } else if (pointerFinger_ != stickFinger_ || finger == *stickFinger_) {
    return;  // a third finger, or one already down
  } else {
    pointerFinger_ = finger;
  }
  pointerPressed(x, y);
}

void GameCanvas::touchMoved(int64_t finger, int x, int y) {
  if (finger == stickFinger_) stick.move(x, y);
  if (finger == pointerFinger_) pointerDragged(x, y);
}

void GameCanvas::touchUp(int64_t finger, int x, int y) {
  // Read before stickFinger_ is reset, because releaseLiftedStick needs it: true when a lone
  // finger lifts, false when the second finger lifts beside the stick.
  const bool stickFinger = finger == stickFinger_;
  if (stickFinger) {
    stick.release(x, y);
    stickFinger_.reset();
  }
  if (finger == pointerFinger_) {
    pointerReleased(x, y);
    releaseLiftedStick = stickFinger;
    pointerFinger_.reset();
  }
}

void GameCanvas::pointerMouse(int x, int y) {
  pxMouse = x;
  pyMouse = y;
}

void GameCanvas::scrollMouse(int a) { scrollDelta = a; }

void GameCanvas::keyPressedz(int32_t keyCode) {
  lastTimePress = mSystem::currentTimeMillis();
  // Set before mapKeyPress, which puts it back to 0 when a dialog, the menu or the panel takes the
  // key.
  if (isAsciiKeyCode(keyCode)) keyAsciiPress = keyCode;
  mapKeyPress(keyCode);
}

void GameCanvas::keyReleasedz(int32_t keyCode) {
  keyAsciiPress = 0;
  mapKeyRelease(keyCode);
}

// Offers the key from the top down: a dialog takes whatever comes, menu and panel may refuse, then
// the screen gets it. A key that passes the tests after that reaches input as a game key.
void GameCanvas::mapKeyPress(int32_t keyCode) {
  if (currentDialog != nullptr) {
    currentDialog->keyPress(keyCode);
    keyAsciiPress = 0;
    return;
  }
  if (shown(menu) && menu->keyPress(keyCode)) {
    keyAsciiPress = 0;
    return;
  }
  // The side panel has the keys while it is shown (and its own open key while it is not),
  // unless the chat field is open.
  if (!isChatOpen && panel != nullptr && panel->keyPress(keyCode)) {
    keyAsciiPress = 0;
    return;
  }
  const bool chatWasOpen = isChatOpen;
  if (currentScreen != nullptr) currentScreen->keyPress(keyCode);
  // The chat field has taken the key (Enter that sends it too): it is no game key.
  if ((chatWasOpen || isChatOpen) && screenIsGameScr()) return;
  if (isMoveOrFireKeyCode(keyCode) && screenIsGameScr()) {
    const auto& me = main_.world().myChar;
    if (me && me->isAttack) {
      clearKeyHold();
      clearKeyPressed();
      return;
    }
  }
  if (isNumberPadMoveDigit(keyCode) && !(screenIsGameScr() && isMoveNumberPad && !isChatOpen)) {
    return;
  }
  input.keyDown(keyCode);
}

// Skips the checks of mapKeyPress: a key held when a dialog opens must still be reported up, or it
// could stay held.
void GameCanvas::mapKeyRelease(int32_t keyCode) { input.keyUp(keyCode); }

// Both edges count, so x = 10 with width 20 takes 10 to 30. It also holds on the release step,
// which lets callers complete a tap.
bool GameCanvas::isPointerHoldIn(int x, int y, int width, int height) const {
  return (isPointerDown || isPointerJustRelease) && px >= x && px <= x + width && py >= y &&
         py <= y + height;
}

bool GameCanvas::getCmdPointerLast(Command* cmd) {
  // Null must leave here; below it would equal an empty slot and be taken for that button.
  if (cmd == nullptr) return false;
  if (cmd->hasOwnPosition()) return cmd->isPointerPressInside();
  std::shared_ptr<Command> l, c, r;
  if (currentDialog != nullptr) {
    l = currentDialog->left;
    c = currentDialog->center;
    r = currentDialog->right;
  } else if (currentScreen != nullptr) {
    l = currentScreen->left;
    c = currentScreen->center;
    r = currentScreen->right;
  }
  // Under a dialog just its own commands have slots, so a screen's button in the bar gives false.
  int slot = -1;
  if (cmd == l.get()) slot = 0;
  else if (cmd == c.get()) slot = 1;
  else if (cmd == r.get()) slot = 2;
  if (slot < 0) return false;
  const int x = Paint::softSlotX(slot, w, cmdW);
  if (!isPointerHoldIn(x, h - cmdH - 5, cmdW, cmdH + 10)) return false;
  if (isPointerDown) keyTouch = slot;
  return isPointerClick && isPointerJustRelease;
}

void GameCanvas::clearKeyPressed() {
  keyPressed.fill(false);
  isPointerJustRelease = false;
}

void GameCanvas::clearKeyHold() { keyHold.fill(false); }

// Command::performAction calls this before the action, so the tap that fired a command cannot fire
// another in the same step.
void GameCanvas::clearAllPointerEvent() {
  isPointerClick = isPointerJustRelease = isPointerDown = isPointerJustDown = false;
  main_.features().clearPointer();
}

// ---------------------------------------------------------------------------------------
// Pictures

std::optional<Image> GameCanvas::loadImage(std::string_view path) {
  // "/ui/nut.png" and "/ui/nut" lead to the same file, since the ending is cut and added again.
  std::string name = main_.res + "/x4" + std::string(path);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  const std::filesystem::path file = main_.engine().resourcesDir() / (name + ".png");
  std::string error;
  std::optional<Image> picture = Image::createImage(file, &error);
  if (!picture) return std::nullopt;
  const int zoom = main_.g().zoomLevel;
  if (zoom == 4) return picture;
  // Pictures are stored for zoom 4. The division comes first: 120 wide gives 60 at zoom 2, and 30
  // gives 14, not 15.
  const int width = picture->getWidth() / 4 * zoom;
  const int height = picture->getHeight() / 4 * zoom;
  std::optional<Image> scaledPicture = picture->scaled(width, height);
  return scaledPicture ? scaledPicture : picture;
}

}  // namespace kvo
