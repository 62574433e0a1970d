#pragma once
// The screen host of one variant: the current screen, the dialog and the layers above it,
// the key and pointer state, the logic step (update) and the draw (paint). A lost or
// failed connection turns into a message and a return to the server screen here.
#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GamePad.h"
#include "game/InputBinder.h"
#include "platform/Image.h"
#include "shell/CharFigure.h"
#include "shell/IActionListener.h"
#include "shell/InfoDlg.h"
#include "text/KeySlots.h"

namespace kvo {

class Main;
class mGraphics;
class mScreen;
class Dialog;
class MsgDlg;
class CanvasLayer;
class IServerScreen;
class SplashScr;
class Command;
class Menu;

struct Position {
  int32_t x = 0, y = 0;
};

class GameCanvas : public IActionListener {
 public:
  explicit GameCanvas(Main& main);
  ~GameCanvas() override;
  GameCanvas(const GameCanvas&) = delete;
  GameCanvas& operator=(const GameCanvas&) = delete;

  // Canvas actions.
  static constexpr int32_t OPEN_LINK = 8881, CLOSE_DIALOG = 8882, EXIT_CLIENT = 8885,
                           DATA_DOWNLOADED = 9000, RETRY_LOGIN = 9999;
  static constexpr int64_t EFF1_MS = 780, EFF2_MS = 7800;
  static constexpr int32_t DRAG_CLICK_LIMIT = 9;  // farther than this is a move, not a tap
  static constexpr int32_t SWITCH_BUTTON_TOUCH = 10000;

  // One-time set-up: records, sizes, fonts, the message dialog and the kept screens.
  void initGame();
  // One logic step / one draw; each runs inside an error guard.
  void update();
  void paint(mGraphics& g);

  // Dialogs.
  void startOKDlg(const std::string& info);
  void startOKDlg(const std::string& info, bool isError);
  void startWaitDlg(const std::string& info);
  void startWaitDlg();
  void startOK(const std::string& info, int32_t actionID, std::any p);
  void startYesNoDlg(const std::string& info, int32_t iYes, std::any pYes, int32_t iNo,
                     std::any pNo);
  void startYesNoDlg(const std::string& info, std::shared_ptr<Command> cmdYes,
                     std::shared_ptr<Command> cmdNo);
  void endDlg();
  void startserverThongBao(const std::string& msg);
  bool isWaiting() const;

  // Connections.
  void connect();
  void connect2();
  void onDisconnected();
  void onConnectionFail();
  void doResetToLoginScr(mScreen& screen);
  void resetToLoginScrz() { resetToLoginScr = true; }

  // Input entry points (canvas units).
  void pointerPressed(int x, int y);
  void pointerDragged(int x, int y);
  void pointerReleased(int x, int y);
  void pointerMouse(int x, int y);
  // Fingers of a touch screen (the mouse is finger MOUSE_FINGER): the first finger down is the
  // stick's touch and the pointer; a second one, while the first is down, takes the pointer
  // over (a tap on the fire button while the stick is held); more fingers are not read, and a
  // finger that was never down lifts nothing.
  static constexpr int64_t MOUSE_FINGER = -1;
  void touchDown(int64_t finger, int x, int y);
  void touchMoved(int64_t finger, int x, int y);
  void touchUp(int64_t finger, int x, int y);
  // The pointer's last release lifted the stick's own finger.
  bool releaseLiftedStick = false;
  void scrollMouse(int a);
  void keyPressedz(int32_t keyCode);
  void keyReleasedz(int32_t keyCode);
  void mapKeyPress(int32_t keyCode);
  void mapKeyRelease(int32_t keyCode);
  bool isPointerHoldIn(int x, int y, int w, int h) const;
  // True when cmd was tapped: at its own position, else in its command-bar slot (those of
  // the current dialog while one is open). Holding marks keyTouch.
  bool getCmdPointerLast(Command* cmd);
  bool isPointer(int x, int y, int w, int h) const { return isPointerHoldIn(x, y, w, h); }
  void clearKeyPressed();
  void clearKeyHold();
  void clearAllPointerEvent();

  void perform(int32_t idAction, const std::any& p) override;

  // Characters as the game draws them (the world, the character choice, the creation).
  CharFigure charFigure;

  // The canvas's own pop-up menu (the login screen's "Menu").
  Menu& popupMenu() { return *popupMenu_; }

  // A packaged picture stored at zoom 4, scaled to the current zoom.
  std::optional<Image> loadImage(std::string_view path);
  void setCanvasSize(int width, int height);
  // The screen changed size: the zoom, the canvas size, the dialog and the current screen's
  // layout follow.
  void screenResized(int width, int height);

  // Screens and layers.
  mScreen* currentScreen = nullptr;
  Dialog* currentDialog = nullptr;
  std::unique_ptr<MsgDlg> msgdlg;
  InfoDlg infoDlg;
  std::unique_ptr<SplashScr> splashScr;
  IServerScreen* serverScreen = nullptr;  // set by the server screen once it exists
  mScreen* loginScr = nullptr;
  // Layers above the screen, plugged in by their features; absent until then.
  CanvasLayer* serverChatPopup = nullptr;
  CanvasLayer* currChatPopup = nullptr;
  CanvasLayer* menu = nullptr;  // the pop-up menu (popupMenu()) unless a feature puts its own
  CanvasLayer* panel = nullptr;
  CanvasLayer* panel2 = nullptr;

  // The login screen's shared state, read here before that screen exists.
  bool isContinueToLogin = false;
  int32_t timeLogin = 0;

  // The round button art (the variant switch, invitations), stored at zoom 4.
  std::optional<Image> imgNut, imgNutF;

  // Canvas size and its fractions.
  int32_t w = 0, h = 0, hw = 0, hh = 0, wd3 = 0, hd3 = 0, w2d3 = 0, h2d3 = 0, w3d4 = 0,
          h3d4 = 0, wd6 = 0, hd6 = 0;
  bool isTouch = false, isTouchControl = false, isTouchControlSmallScreen = false,
       isTouchControlLargeScreen = false;
  bool isMoveNumberPad = false;
  bool isChatOpen = false;  // the chat text field is open
  // Anchor of the variant switch button (its touch area starts at xC - 35, yC + 1).
  int32_t xC = 50, yC = 40;

  // Shared by all screens (they belong to the screen base class).
  int32_t ITEM_HEIGHT = 0;
  int32_t yOpenKeyBoard = 100;
  int32_t cmdW = 68, cmdH = 26;
  int32_t keyTouch = -1;  // command-bar button touched: 0, 1, 2; SWITCH_BUTTON_TOUCH; -1
  int32_t keyMouse = -1;
  int32_t hTab = 0;       // tab height of the panels

  // Keys: the slots, and the binder of keys, the touch pad and map taps to input actions.
  KeySlotArray keyPressed{}, keyReleased{}, keyHold{};
  InputBinder input;
  int32_t keyAsciiPress = 0;
  int64_t lastTimePress = 0;

  // Pointer.
  bool isPointerDown = false, isPointerClick = false, isPointerJustRelease = false,
       isPointerMove = false, isPointerJustDown = false;
  int32_t px = 0, py = 0, pxFirst = 0, pyFirst = 0, pxLast = 0, pyLast = 0, pxMouse = 0,
          pyMouse = 0;
  std::array<Position, 4> arrPos{};
  int32_t curPos = 0;
  // The touch the stick follows.
  StickTouch stick;
  int32_t scrollDelta = 0;

  // Clock and pulses.
  int32_t gameTick = 0, taskTick = 0;
  int64_t timeNow = 0;
  bool isEff1 = false, isEff2 = false;
  int64_t timeTickEff1 = 0, timeTickEff2 = 0;
  bool isLoading = false;
  bool isResume = false;
  bool resetToLoginScr = false;
  bool isLoadRes = false;
  bool bRun = true;

  // Notice marquee.
  std::deque<std::string> messageServer;
  std::optional<std::string> thongBaoTest;
  int32_t xThongBaoTranslate = 0, dir_ = 0, tickWaitThongBao = 0;

  int32_t timeOpenKeyBoard = 0;
  int32_t clearOldData = 0;
  int32_t fps = 0, max = 0, up = 0, upmax = 0;
  int64_t timefps = 0, timeup = 0;
  int64_t TIMEOUT = 0;
  int32_t timeLoading = 0;
  int64_t timeBreakLoading = 0;
  int32_t count = 0;

  // Client type as recorded ("clienttype"); the options the records hold.
  int32_t clientType = 4;
  bool lowGraphic = false, isPaintAura = true, isPaintAura2 = true;
  int32_t serverchat = 0;

 private:
  void updateStep();
  void paintFrame(mGraphics& g);
  void routeInput();
  void handleNetworkEvents();
  void handleConnected(bool isMain);
  void handleDisconnected(bool isMain);
  void handleConnectionFail(bool isMain);
  void updateMarquee();
  void updatePulses(int64_t now);
  void paintWaitCurtain(mGraphics& g);
  void runLoadingWatchdog();
  // Draws the variant switch button and handles a tap on it.
  void paintSwitchButton(mGraphics& g);
  void readStoredOptions();
  bool screenIsGameScr() const;
  void closeSessions();

  std::unique_ptr<Menu> popupMenu_;
  Main& main_;
  std::optional<int64_t> stickFinger_, pointerFinger_;
  int64_t messagesSeen_ = 0;
};

}  // namespace kvo
