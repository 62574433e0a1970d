// The window backend, on SDL's offscreen video driver so no display is needed: it shows
// what was presented and turns SDL events into GUI passes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mGraphics.h"
#include "platform/support/HeadlessFixture.h"

namespace kvo::test {
namespace {

class Window : public HeadlessFixture {
 protected:
  // Replaces the fixture's SetUp without calling it, because the engine needs the SDL backend. The
  // variables must be set before create(), as SDL reads them when it chooses its drivers.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // No GL: the system's EGL drivers leak at exit, which the leak checker would report.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
    EngineConfig config;
    config.dataDir = config.resourcesDir = dir.path();
    config.manualClock = true;
    config.width = 320;
    config.height = 200;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Sdl, config, &error);
    ASSERT_TRUE(engine) << error;
    engine->runFrame();
  }
};

// At zoom 2 the rectangle at 10, 10 with side 20 covers pixels 20 to 59 both ways. Both corners
// are checked, and pixel 60, just outside, must be opaque black.
TEST_F(Window, PresentedFramesAreWhatTheScreenshotShows) {
  mGraphics g;
  g.zoomLevel = 2;
  g.setColor(0x00FF00);
  g.fillRect(10, 10, 20, 20);
  engine->present(g);
  frame();
  ASSERT_TRUE(engine->saveScreenshot(dir / "w.png"));
  auto shot = Image::createImage(dir / "w.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getWidth(), 320);
  EXPECT_EQ(shot->getPixel(20, 20), 0x00FF00FFu);
  EXPECT_EQ(shot->getPixel(59, 59), 0x00FF00FFu);
  EXPECT_EQ(shot->getPixel(60, 60), 0x000000FFu);
}

TEST_F(Window, SdlEventsBecomeGuiPassesAndAQuitRequest) {
  auto& obj = loadRecordingScene("S");
  frame(0);
  // Drops what the first frame delivered, so the indices below start at the pushed events.
  obj.events.clear();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 30;
  e.button.y = 50;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so it is zeroed to keep the mouse fields out of the key event. The push
  // before it has already copied the first event.
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_2;
  e.key.keysym.mod = KMOD_LSHIFT;
  SDL_PushEvent(&e);
  frame(0);
  ASSERT_EQ(obj.events.size(), 3u);
  EXPECT_EQ(obj.events[0].type, GuiEventType::MouseDown);
  // SDL counts y from the top and the GUI from the bottom: 200 - 50 = 150.
  EXPECT_FLOAT_EQ(obj.events[0].y, 150);
  EXPECT_EQ(obj.events[1].keyCode, SDLK_2);
  // No shift key was pressed as an event; the state comes from the modifier of the 2 key.
  EXPECT_TRUE(engine->input().shiftHeld);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  frame(0);
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(Window, ResolutionRequestsResizeTheFrame) {
  engine->setResolution(720, 320, false);
  EXPECT_EQ(engine->screenWidth(), 720);
  EXPECT_EQ(engine->screenHeight(), 320);
  engine->startTextInput();
  EXPECT_TRUE(engine->textInputActive());
  engine->stopTextInput();
  mGraphics g;
  engine->present(g);
  frame();
  ASSERT_TRUE(engine->saveScreenshot(dir / "r.png"));
  // The saved picture must have the new width and not the 320 the window was created with.
  EXPECT_EQ(Image::createImage(dir / "r.png")->getWidth(), 720);
}

}  // namespace
}  // namespace kvo::test
