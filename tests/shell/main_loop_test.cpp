// One variant's engine hooks: warm-up, set-up, window size, drawing pace, input, pause.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/LoopEngine.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "shell/InfoDlg.h"
#include "shell/SplashScr.h"
#include "shell/support/ShellFixture.h"
#include "shell/support/TestScreens.h"
#include "storage/Rms.h"
#include "world/World.h"

namespace kvo::test {
namespace {

// Runs one client under a test-driven engine and checks what each engine hook leaves behind in
// Main. Every test begins with start(), which only gets the client into its warm-up; tests that
// need a screen or the canvas then call runUntilUp(). From there frames() advances steps and draws
// together, while input and pause notices go in through the engine as they would from the
// platform.
class MainLoop : public ShellFixture {};

TEST_F(MainLoop, FirstNineFixedStepsOnlyWarmUp) {
  start();
  frames(9);
  Main& m = v1();
  EXPECT_EQ(m.count, 9);
  EXPECT_EQ(m.updateCount, 0);
  EXPECT_EQ(m.paintCount, 0);
  EXPECT_FALSE(m.isRun);
  EXPECT_EQ(m.midlet(), nullptr);
  EXPECT_TRUE(m.g().commands().empty());

  // The tenth frame does set-up, one update and one draw together, so both counters go from 0 to 1
  // at once and the splash screen is already current.
  frames(1);
  EXPECT_TRUE(m.isRun);
  EXPECT_EQ(m.updateCount, 1);
  EXPECT_EQ(m.paintCount, 1);
  EXPECT_NE(dynamic_cast<SplashScr*>(m.gameCanvas().currentScreen), nullptr);
}

TEST_F(MainLoop, DesktopWindowFromStoredLevel) {
  // The canvas size is the window divided by the zoom: 1024x600 at zoom 2 gives 512x300, while
  // 720x320 at zoom 1 stays as it is. A missing record must give the same window as level 0.
  struct Case {
    int storedLevel;  // -1: no record
    int width, height, zoom, canvasW, canvasH;
  } cases[] = {{-1, 1024, 600, 2, 512, 300}, {0, 1024, 600, 2, 512, 300}, {1, 720, 320, 1, 720, 320}};
  for (const auto& c : cases) {
    restart();
    // 640x480 matches no expected size, so the checks below pass only if the client itself resized
    // the window.
    start(640, 480);
    if (c.storedLevel >= 0) v1().rms().saveRMSInt("levelScreenKN", c.storedLevel);
    // The window is chosen at start, so run again over the same data with the record there.
    stop();
    start(640, 480);
    runUntilUp();
    Main& m = v1();
    EXPECT_TRUE(m.isPC);
    EXPECT_EQ(engine->screenWidth(), c.width) << c.storedLevel;
    EXPECT_EQ(engine->screenHeight(), c.height) << c.storedLevel;
    EXPECT_EQ(m.g().zoomLevel, c.zoom) << c.storedLevel;
    EXPECT_EQ(m.gameCanvas().w, c.canvasW) << c.storedLevel;
    EXPECT_EQ(m.gameCanvas().h, c.canvasH) << c.storedLevel;
  }
}

TEST_F(MainLoop, NoDrawWithoutALogicStepSinceTheLastDraw) {
  start();
  runUntilUp();
  Main& m = v1();
  EXPECT_EQ(m.paintCount, m.updateCount);
  // From here frames still ask for draws but no logic step runs, which separates the draw pace
  // from the step pace.
  engine->setTimeScale(0);  // no more fixed steps
  const int painted = m.paintCount;
  frames(5);
  EXPECT_EQ(m.paintCount, painted + 1);  // one draw may catch up with the last step
  EXPECT_LE(m.paintCount, m.updateCount + 1);
  frames(5);
  EXPECT_EQ(m.paintCount, painted + 1);
  engine->setTimeScale(1);
  // The count stands at painted + 1, and three frames with a step each add three draws, hence
  // painted + 4.
  frames(3);
  EXPECT_EQ(m.paintCount, painted + 4);
}

TEST_F(MainLoop, ShiftTurnsMinusIntoUnderscoreAndTwoIntoAt) {
  start();
  runUntilUp();
  RecordingScreen screen(v1());
  screen.switchToMe();
  // Expected values are character codes, and 0 marks a key that must not reach the screen at all.
  // Shift changes only the two listed characters: with it, the letter a still arrives as 97, not
  // as a capital.
  const struct {
    int32_t sdlKey;
    bool shift;
    int expected;
  } cases[] = {{SDLK_MINUS, true, 95}, {SDLK_2, true, 64}, {SDLK_MINUS, false, 45},
               {SDLK_2, false, 50}, {SDLK_a, true, 97}, {SDLK_F5, false, 0}};
  for (const auto& c : cases) {
    screen.keys.clear();
    key(c.sdlKey, c.shift);
    if (c.expected == 0) {
      EXPECT_TRUE(screen.keys.empty()) << c.sdlKey;
    } else {
      ASSERT_EQ(screen.keys.size(), 1u) << c.sdlKey;
      EXPECT_EQ(screen.keys[0], c.expected) << c.sdlKey;
    }
  }
}

TEST_F(MainLoop, PointerArrivesInCanvasUnitsFromTheTop) {
  start();
  runUntilUp();
  GameCanvas& c = v1().gameCanvas();
  // At zoom 2 the pixel position (201, 101) becomes (100, 50). The odd values show that the halves
  // are dropped, not rounded up.
  inject(RawInput::pointer(RawInput::Kind::PointerDown, 201, 101));  // pixels, from the top
  frames();
  EXPECT_TRUE(c.isPointerDown);
  EXPECT_EQ(c.px, 100);
  EXPECT_EQ(c.py, 50);
  EXPECT_FLOAT_EQ(v1().lastMousePos.y, 50);
}

TEST_F(MainLoop, PausingQuitsOnlyWhileTheClientWaits) {
  const struct {
    const char* what;
    bool infoNotice, loadingMap, loggingIn;
    bool quits;
  } cases[] = {{"idle", false, false, false, false},
               {"wait notice", true, false, false, true},
               {"map loading", false, true, false, true},
               {"login", false, false, true, true}};
  for (const auto& c : cases) {
    restart();
    start();
    runUntilUp();
    Main& m = v1();
    if (c.infoNotice) m.gameCanvas().infoDlg.showWait();
    m.world().isLoadingMap = c.loadingMap;
    m.gameCanvas().isContinueToLogin = c.loggingIn;
    // The flags must be set before this call, because the decision to quit is taken while the
    // pause is handled. Any one of the three is enough.
    engine->notifyPause(true);
    EXPECT_EQ(m.isQuitApp, c.quits) << c.what;
    EXPECT_EQ(engine->quitRequested(), c.quits) << c.what;
    engine->notifyPause(false);
    EXPECT_TRUE(m.isResume) << c.what;
  }
}

TEST_F(MainLoop, ResumePressesTheLeftCommandOfTheOpenDialog) {
  start();
  runUntilUp();
  Main& m = v1();
  RecordingListener listener;
  // The two commands carry different ids, so the recorded action tells which one was pressed: 41
  // for the first command given to the dialog, 42 for the second.
  auto yes = std::make_shared<Command>(m, "Có", &listener, 41);
  auto no = std::make_shared<Command>(m, "Không", &listener, 42);
  m.gameCanvas().startYesNoDlg("?", yes, no);
  engine->notifyPause(true);
  engine->notifyPause(false);
  // The press happens in the frame after the resume, which also clears isResume so that it is not
  // repeated.
  frames();
  EXPECT_EQ(listener.actions, std::vector<int32_t>{41});
  EXPECT_FALSE(m.isResume);
}

TEST_F(MainLoop, VersionRecordNamesTheClientVersion) {
  start();
  // The record has to be written during warm-up: the midlet is created at set-up and would
  // otherwise have its version before the record exists.
  v1().rms().saveRMSString("version", "3.0.1");
  runUntilUp();
  EXPECT_EQ(v1().midlet()->VERSION, "3.0.1");
  // The version text itself is the name of the record that holds the mark.
  EXPECT_EQ(v1().rms().loadRMSInt("3.0.1"), 1);  // first run of this version marked
}

}  // namespace
}  // namespace kvo::test
