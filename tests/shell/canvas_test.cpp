// The screen host: input routing, the pointer model, connection events, the error guard.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/IServerScreen.h"
#include "shell/Menu.h"
#include "shell/MsgDlg.h"
#include "shell/SplashScr.h"
#include "shell/support/ShellFixture.h"
#include "shell/support/TestScreens.h"
#include "text/mResources.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

// Starts the client, waits until it is up and puts a RecordingScreen in front, so the tests can
// count the keys, key passes and steps that reach a screen.
class Canvas : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
    screen = std::make_unique<RecordingScreen>(v1());
    screen->switchToMe();
  }
  void TearDown() override {
    // The screen was built on v1(), so it is released before the base fixture tears down.
    screen.reset();
    ShellFixture::TearDown();
  }
  GameCanvas& canvas() { return v1().gameCanvas(); }
  // Where a reset leads: the server screen, or the splash screen while there is none.
  mScreen* startScreen() {
    IServerScreen* server = canvas().serverScreen;
    return server != nullptr ? &server->screen() : &v1().splashScreen();
  }
  // An OK dialog whose command reports `id` to the listener.
  Command& openDialog(int32_t id) {
    // The command goes into the centre slot. The returned reference depends on the dialog still
    // holding it, so tests fetch a new one with each dialog.
    auto ok = std::make_shared<Command>(v1(), "OK", &listener, id);
    canvas().msgdlg->setInfo("Thông báo", nullptr, ok, nullptr);
    canvas().msgdlg->show();
    return *ok;
  }
  // Compares whole log lines, so a text that is merely part of a longer line does not count.
  int count(std::string_view text) const {
    const auto lines = logSoFar();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l == text; }));
  }

  std::unique_ptr<RecordingScreen> screen;
  RecordingListener listener;
};

TEST_F(Canvas, DragOfTenUnitsIsNotAClick) {
  // The limit applies to each axis and in both directions: 9 units still click, 10 do not. Coming
  // back over the button does not restore a click that was lost on the way.
  const struct {
    int dx, dy;
    bool fires;
  } cases[] = {{0, 0, true}, {9, 0, true}, {0, -9, true}, {10, 0, false}, {0, 10, false},
               {-12, 3, false}};
  for (const auto& c : cases) {
    listener.actions.clear();
    Command& ok = openDialog(7);
    const int x = ok.x + ok.w / 2, y = ok.y + ok.h / 2;
    canvas().pointerPressed(x, y);
    canvas().pointerDragged(x + c.dx, y + c.dy);
    canvas().pointerDragged(x, y);  // back over the button before letting go
    canvas().pointerReleased(x, y);
    frames();
    EXPECT_EQ(listener.actions.size(), c.fires ? 1u : 0u) << c.dx << "," << c.dy;
  }
}

TEST_F(Canvas, DialogTakesTheKeysAndFiresOnItsOwnSlots) {
  // The slot depends on isPC as well as on the code: -1 sets slot 21 when isPC is true and slot 2
  // when it is false.
  const struct {
    bool isPC;
    int32_t code;
    int slot;
  } cases[] = {{true, -1, 21}, {false, -1, 2}, {true, -2, 22}, {false, -39, 8},
               {true, -5, 25}, {false, 10, 5},  {true, -6, 12}, {false, -22, 13}};
  for (const auto& c : cases) {
    v1().isPC = c.isPC;
    openDialog(1);
    canvas().clearKeyPressed();
    canvas().clearKeyHold();
    screen->keys.clear();
    canvas().keyPressedz(c.code);
    EXPECT_TRUE(canvas().keyPressed[c.slot]) << c.code;
    // Counting the pressed slots shows that the key did not also set the slot it has on the other
    // kind of device.
    const int set = static_cast<int>(std::count(canvas().keyPressed.begin(),
                                                canvas().keyPressed.end(), true));
    EXPECT_EQ(set, 1) << "only the dialog's slot, code " << c.code;
    EXPECT_TRUE(screen->keys.empty()) << "the screen gets no key while a dialog is open";
    EXPECT_EQ(canvas().keyAsciiPress, 0);
  }
  v1().isPC = true;
  listener.actions.clear();
  openDialog(5);
  key(SDLK_RETURN);
  EXPECT_EQ(listener.actions, std::vector<int32_t>{5});
}

TEST_F(Canvas, YesNoDialogTapsReachTheButtonUnderThePointer) {
  for (const bool tapYes : {true, false}) {
    canvas().startYesNoDlg("?", 11, {}, 12, {});
    MsgDlg& dlg = *canvas().msgdlg;
    // The listener of these commands is the canvas; point them at the test's listener.
    for (auto* cmd : {dlg.left.get(), dlg.center.get(), dlg.right.get()}) cmd->actionListener = &listener;
    // The tap lands 4 units inside the button's top left corner, so it also shows that position
    // and hit area agree.
    const Command& target = tapYes ? *dlg.left : *dlg.right;
    listener.actions.clear();
    canvas().pointerPressed(target.x + 4, target.y + 4);
    canvas().pointerReleased(target.x + 4, target.y + 4);
    frames();
    EXPECT_EQ(listener.actions, std::vector<int32_t>{tapYes ? 11 : 12});
  }
  canvas().startYesNoDlg("?", 11, {}, 12, {});
  // startYesNoDlg sets up the commands again, so the listener has to be redirected once more. The
  // centre command is the one the return key fires, and it carries the id of yes.
  canvas().msgdlg->center->actionListener = &listener;
  listener.actions.clear();
  key(SDLK_RETURN);
  EXPECT_EQ(listener.actions, std::vector<int32_t>{11}) << "fire answers yes";
}

TEST_F(Canvas, ServerChatPopupKeepsInputFromDialogAndScreen) {
  FakeLayer popup;
  canvas().serverChatPopup = &popup;
  openDialog(3);
  // One key() call takes two steps, which is why the popup and the screen each count two updates
  // below.
  key(SDLK_RETURN);
  EXPECT_TRUE(listener.actions.empty());
  EXPECT_EQ(popup.updates, 2);
  EXPECT_EQ(screen->keyPasses, 0);
  EXPECT_EQ(screen->updates, 2);  // the screen still steps
  // Hiding the popup is enough to let input through again, even while the canvas still points at
  // it.
  popup.shown = false;
  frames();
  EXPECT_EQ(screen->keyPasses, 1);
  // The popup is a local object and the canvas outlives it, so the pointer must not stay behind.
  canvas().serverChatPopup = nullptr;
}

TEST_F(Canvas, TheSameErrorIsLoggedOncePerFiveSeconds) {
  // The screen throws on each step and each paint. The two texts are limited separately, so each
  // gets a log line of its own.
  screen->throwOnUpdate = "hong";
  screen->throwOnPaint = "ve hong";
  const std::string update = "[LOI NONG] GameCanvas.update | hong";
  const std::string paint = "[LOI NONG] GameCanvas.paint | ve hong";
  frames(10);  // the first errors, and more within the same 200 ms
  EXPECT_EQ(count(update), 1);
  EXPECT_EQ(count(paint), 1);
  // The first error came on step one and nine steps have passed since. With steps of 20 ms that is
  // 180 ms, so adding 4819 gives 4999, one short of the limit.
  engine->advanceClock(5000 - 9 * stepMs() - 1);
  engine->runFrame();  // 4999 ms after the first
  EXPECT_EQ(count(update), 1);
  EXPECT_EQ(count(paint), 1);
  frames(1);  // a step past the 5 s
  EXPECT_EQ(count(update), 2);
  EXPECT_EQ(count(paint), 2);
  EXPECT_TRUE(v1().isRun);  // the client goes on
}

TEST_F(Canvas, DisconnectShowsTheMessageAndReturnsToTheStartScreen) {
  Controller& ctl = v1().controller();
  const mResources& r = v1().resources();
  // A value other than 0, so that the reset of the background can be seen.
  v1().tileMap().bgType = 3;
  const auto oldChar = v1().world().myCharz();
  ctl.isMain = true;
  ctl.isDisconnected = true;
  ctl.isDisconnected = true;  // raised twice before one step: handled once
  // This step shows the message and requests the reset; the screen changes one step later, which
  // lets the dialog outlast the change.
  frames();
  ASSERT_EQ(canvas().currentDialog, canvas().msgdlg.get());
  EXPECT_EQ(canvas().msgdlg->info, std::vector<std::string>{r.maychutathoacmatsong});
  EXPECT_FALSE(ctl.isDisconnected);
  EXPECT_TRUE(canvas().resetToLoginScr);
  frames();  // the reset runs at the end of the next step
  EXPECT_EQ(canvas().currentScreen, startScreen());
  EXPECT_EQ(canvas().currentDialog, canvas().msgdlg.get());  // the message stays
  EXPECT_EQ(v1().tileMap().bgType, 0);
  EXPECT_NE(v1().world().myChar, oldChar) << "the old character is gone";
}

TEST_F(Canvas, DisconnectWhileLoadingDataAsksForARestart) {
  Controller& ctl = v1().controller();
  // With this flag up, the same disconnect event leads to a dialog whose button ends the client,
  // in place of the plain notice.
  ctl.isLoadingData = true;
  ctl.isDisconnected = true;
  frames();
  ASSERT_EQ(canvas().currentDialog, canvas().msgdlg.get());
  const std::string expected = "Có lỗi xảy ra, xin vui lòng khởi động lại game.";
  // The dialog keeps its text wrapped into lines; joining them with spaces makes the check
  // independent of where they break.
  std::string shown;
  for (const auto& line : canvas().msgdlg->info) shown += (shown.empty() ? "" : " ") + line;
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(canvas().msgdlg->center);
  EXPECT_EQ(canvas().msgdlg->center->idAction, GameCanvas::EXIT_CLIENT);
  frames();
  EXPECT_EQ(canvas().currentScreen, startScreen());
  canvas().msgdlg->center->performAction();
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(Canvas, FailedFirstConnectionWithNoServerLeftAsksForARestart) {
  // The failure is raised while the splash screen is current, in place of the fixture's recording
  // screen.
  v1().splashScreen().switchToMe();
  Controller& ctl = v1().controller();
  ctl.isMain = true;
  ctl.isConnectionFail = true;
  frames();
  EXPECT_EQ(count("connect fail"), 1);
  ASSERT_EQ(canvas().currentDialog, canvas().msgdlg.get());
  EXPECT_EQ(canvas().msgdlg->center->idAction, GameCanvas::EXIT_CLIENT);
}

TEST_F(Canvas, KeysOfTheGameScreen) {
  v1().gameScr().switchToMe();
  auto& c = canvas();
  // A digit is recorded as a character either way, but sets its slot only once isMoveNumberPad is
  // on.
  c.keyPressedz('5');
  EXPECT_FALSE(c.keyPressed[5]) << "number-pad movement is off";
  EXPECT_EQ(c.keyAsciiPress, '5');
  c.isMoveNumberPad = true;
  c.keyPressedz('5');
  EXPECT_TRUE(c.keyPressed[5]);
  // '#' uses slot 11 and the arrow slot 21. Both are pressed, then released, to show that just '#'
  // leaves a mark in keyReleased.
  c.keyPressedz('#');
  c.keyPressedz(-1);
  EXPECT_TRUE(c.keyHold[21]);
  c.keyReleasedz(-1);
  EXPECT_FALSE(c.keyHold[21]);
  EXPECT_FALSE(c.keyReleased[21]) << "arrows clear the held flag only";
  c.keyReleasedz('#');
  EXPECT_TRUE(c.keyReleased[11]);

  v1().world().myCharz()->isAttack = true;
  // A held key is planted so that its release can be seen: fire during an attack sets no slot and
  // clears what was held.
  c.keyHold[17] = true;
  c.keyPressedz(-5);
  EXPECT_FALSE(c.keyPressed[25]) << "no fire while attacking";
  EXPECT_FALSE(c.keyHold[17]) << "every held key is released";
}

// Esc closes what is open on top, and only that in one press: the pop-up menu over the side
// panel, then the panel; the game screen's own menu likewise.
TEST_F(Canvas, EscClosesTheMenuOnTopAndNothingBelowIt) {
  GameScr& gs = v1().gameScr();
  gs.switchToMe();
  Panel& panel = v1().panel();
  panel.show();
  ASSERT_TRUE(panel.isShown());
  Menu& menu = canvas().popupMenu();
  // The menu opens over a panel that is already shown, so one press could wrongly close both. Each
  // press must take away the top layer alone.
  menu.startAt({std::make_shared<Command>(v1(), "Bản đồ", &listener, 1)});
  key(SDLK_ESCAPE);
  EXPECT_FALSE(menu.isShown());
  EXPECT_TRUE(panel.isShown()) << "the press that closed the menu closed the panel too";
  key(SDLK_ESCAPE);
  EXPECT_FALSE(panel.isShown());

  // The entry's callback sets this flag, so it tells closing the menu apart from choosing from it.
  bool chosen = false;
  gs.showMenu({"", {{"Giao dịch", false, [&chosen] { chosen = true; }}}});
  key(SDLK_ESCAPE);
  EXPECT_FALSE(gs.menu.has_value());
  EXPECT_FALSE(chosen);
  EXPECT_FALSE(gs.chatField.isShow());
}

// Up to four lines share the fixed height of 80; from the fifth on, the height is that of the
// lines plus 20.
TEST_F(Canvas, MessageBoxGrowsPastFourLines) {
  MsgDlg& dlg = *canvas().msgdlg;
  const int lineH = v1().fonts().tahoma_8b.getHeight();
  dlg.setInfo("1\n2\n3\n4");
  EXPECT_EQ(dlg.info.size(), 4u);
  EXPECT_EQ(dlg.h, 80);
  dlg.setInfo("1\n2\n3\n4\n5");
  EXPECT_EQ(dlg.h, 5 * lineH + 20);
}

TEST_F(Canvas, PleaseWaitClosesByItselfUnlessShownAgain) {
  MsgDlg& dlg = *canvas().msgdlg;
  dlg.pleasewait();
  EXPECT_EQ(dlg.info, std::vector<std::string>{"Xin chờ"});
  // One frame at PLEASEWAIT_MS still shows the dialog and the step after it closes it.
  engine->advanceClock(MsgDlg::PLEASEWAIT_MS);
  engine->runFrame();
  EXPECT_EQ(canvas().currentDialog, &dlg);
  frames(1);
  EXPECT_EQ(canvas().currentDialog, nullptr);

  dlg.pleasewait();
  // A plain show() after pleasewait() cancels the closing, so the dialog is still there after
  // twice the time.
  dlg.show();
  engine->advanceClock(2 * MsgDlg::PLEASEWAIT_MS);
  engine->runFrame();
  EXPECT_EQ(canvas().currentDialog, &dlg);
}

}  // namespace
}  // namespace kvo::test
