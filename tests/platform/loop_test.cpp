// The headless run loop driven frame by frame on a manual clock: no real time passes.
#include <SDL_keycode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/Preferences.h"
#include "platform/base/mSystem.h"
#include "platform/support/HeadlessFixture.h"

namespace kvo::test {
namespace {

using ::testing::ElementsAre;

class Loop : public HeadlessFixture {};

// One row of the rate table: the clock moves frameMs in each of the frames, and expectedSteps is
// the total over all of them.
struct RateCase {
  float timeScale;
  int64_t frameMs;
  int frames;
  int expectedSteps;
};

// A fixed step is 20 ms of scaled time, and only whole steps run. Thirty frames of 33 ms give 990
// / 20 = 49.5, so 49 steps; eight frames of 5 ms give 40 / 20 = 2. The 10 s stall counts as about
// 333 ms, which is 16 steps.
TEST_F(Loop, FixedStepsFollowElapsedTimeTimesTimeScale) {
  const RateCase cases[] = {
      {1.0f, 20, 50, 50},    // one second at 50 Hz
      {1.0f, 33, 30, 49},    // 990 ms at 30 frames a second
      {2.0f, 20, 50, 100},
      {0.5f, 20, 50, 25},
      {0.0f, 20, 50, 0},     // time scale 0 stops the logic
      {1.0f, 5, 8, 2},       // short frames accumulate
      {1.0f, 10'000, 1, 16}, // a stall is capped at 1/3 s, not caught up
  };
  for (const auto& c : cases) {
    // Sets the fixture up again for each row, since the step count is compared as a total from
    // zero.
    SetUp();
    engine->setTimeScale(c.timeScale);
    loadRecordingScene("S");
    for (int i = 0; i < c.frames; ++i) frame(c.frameMs);
    EXPECT_EQ(engine->fixedStepCount(), c.expectedSteps)
        << "scale " << c.timeScale << ", " << c.frames << " frames of " << c.frameMs << " ms";
    EXPECT_EQ(count("S:fixed"), c.expectedSteps);
    // Repaints follow the frames, not the steps: even at time scale 0 each frame is drawn once.
    EXPECT_EQ(count("S:gui:Repaint"), c.frames);
    // The next row counts the same entry names, so the entries of this one must be gone.
    log.clear();
  }
}

TEST_F(Loop, OneGuiPassPerEventThenOneRepaintAfterTheFixedSteps) {
  auto& obj = loadRecordingScene("S");
  // Gets the scene's start and first repaint out of the way, so the log below holds only the frame
  // under test.
  frame(0);
  log.clear();
  obj.events.clear();
  engine->inject(RawInput::pointer(RawInput::Kind::PointerDown, 10, 50));
  engine->inject(RawInput::pointer(RawInput::Kind::PointerMove, 12, 60));
  engine->inject(RawInput::pointer(RawInput::Kind::PointerUp, 12, 60));
  engine->inject(RawInput::key(RawInput::Kind::KeyDown, SDLK_a));
  // 20 ms is exactly one fixed step. The step comes first, then the queued events in the order
  // they were injected; a move with the pointer down arrives as a drag.
  frame(20);
  EXPECT_THAT(log, ElementsAre("S:fixed", "S:gui:MouseDown", "S:gui:MouseDrag", "S:gui:MouseUp",
                               "S:gui:KeyDown", "S:gui:Repaint"));
  // The engine's convention: y measured from the bottom of the 200-pixel screen.
  EXPECT_FLOAT_EQ(obj.events[0].x, 10);
  // 200 - 50 = 150.
  EXPECT_FLOAT_EQ(obj.events[0].y, 150);
  EXPECT_EQ(obj.events[3].keyCode, SDLK_a);
  log.clear();
  // No time has passed and no event is queued, so only the repaint remains.
  frame(0);
  EXPECT_THAT(log, ElementsAre("S:gui:Repaint"));  // nothing left over
}

TEST_F(Loop, LosingFocusLetsGoOfTheHeldKeysAndPointer) {
  auto& obj = loadRecordingScene("S");
  frame(0);
  engine->inject(RawInput::key(RawInput::Kind::KeyDown, SDLK_LEFT));
  engine->inject(RawInput::key(RawInput::Kind::KeyDown, SDLK_UP));
  // The up arrow is released before focus goes, so the loss of focus must produce a KeyUp for the
  // left arrow alone.
  engine->inject(RawInput::key(RawInput::Kind::KeyUp, SDLK_UP));
  engine->inject(RawInput::pointer(RawInput::Kind::PointerDown, 10, 50));
  frame(20);
  log.clear();
  obj.events.clear();
  // The releases are delivered as ordinary KeyUp and MouseUp events, so objects need no special
  // case for lost focus.
  engine->inject(RawInput::of(RawInput::Kind::FocusLost));
  frame(0);
  EXPECT_THAT(log, ElementsAre("S:gui:KeyUp", "S:gui:MouseUp", "S:gui:Repaint"));
  EXPECT_EQ(obj.events[0].keyCode, SDLK_LEFT);
  EXPECT_FALSE(engine->input().anyKeyDown);
  EXPECT_FALSE(engine->input().primaryHeld);
  // Nothing held: nothing to let go of.
  log.clear();
  engine->inject(RawInput::of(RawInput::Kind::FocusLost));
  frame(0);
  EXPECT_THAT(log, ElementsAre("S:gui:Repaint"));
}

TEST_F(Loop, FingersAreToldApartAndLetGoWhenFocusIsLost) {
  auto& obj = loadRecordingScene("S");
  frame(0);
  log.clear();
  obj.events.clear();
  engine->inject(RawInput::touch(RawInput::Kind::FingerDown, 1, 10, 50));
  engine->inject(RawInput::touch(RawInput::Kind::FingerDown, 2, 90, 60));
  engine->inject(RawInput::touch(RawInput::Kind::FingerMove, 1, 20, 50));
  // Lifted with no position: where it last was; a finger never down lifts nothing.
  const float nowhere = std::numeric_limits<float>::quiet_NaN();
  engine->inject(RawInput::touch(RawInput::Kind::FingerUp, 2, nowhere, nowhere));
  engine->inject(RawInput::touch(RawInput::Kind::FingerUp, 7, nowhere, nowhere));
  frame(20);
  EXPECT_THAT(log, ElementsAre("S:fixed", "S:gui:FingerDown", "S:gui:FingerDown", "S:gui:FingerMove", "S:gui:FingerUp",
                               "S:gui:Repaint"));
  // Index 3 is the lift, after two downs and one move. Finger 2 was last at (90, 60), which is y =
  // 200 - 60 = 140 from the bottom. Finger 7 was never down and leaves no entry.
  EXPECT_EQ(obj.events[3].finger, 2);
  EXPECT_FLOAT_EQ(obj.events[3].x, 90);
  EXPECT_FLOAT_EQ(obj.events[3].y, 140);
  log.clear();
  obj.events.clear();
  engine->inject(RawInput::of(RawInput::Kind::FocusLost));
  frame(0);
  EXPECT_THAT(log, ElementsAre("S:gui:FingerUp", "S:gui:Repaint"));
  // Only finger 1 is still down, and it is lifted at x = 20, where its move left it, not at 10
  // where it landed.
  EXPECT_EQ(obj.events[0].finger, 1);
  EXPECT_FLOAT_EQ(obj.events[0].x, 20);
}

TEST_F(Loop, FrameFlagsLastOneFrameAndHeldStateCarriesOver) {
  loadRecordingScene("S");
  engine->inject(RawInput::pointer(RawInput::Kind::PointerDown, 5, 5));
  frame();
  // The press sets two things: primaryPressed, true for this frame only, and primaryHeld, which
  // stays true over later frames until the release.
  EXPECT_TRUE(engine->input().primaryPressed);
  EXPECT_TRUE(engine->input().primaryHeld);
  frame();
  EXPECT_FALSE(engine->input().primaryPressed);
  EXPECT_TRUE(engine->input().primaryHeld);
  engine->inject(RawInput::pointer(RawInput::Kind::PointerUp, 5, 5));
  frame();
  EXPECT_TRUE(engine->input().primaryReleased);
  EXPECT_FALSE(engine->input().primaryHeld);
  frame();
  EXPECT_FALSE(engine->input().primaryReleased);
}

TEST_F(Loop, ShiftIsHeldWhileEitherShiftKeyIsDown) {
  loadRecordingScene("S");
  // Runs a frame of 0 ms after each event, so that input() already reflects it when the next
  // expectation reads it.
  auto key = [&](RawInput::Kind kind, int32_t code) {
    engine->inject(RawInput::key(kind, code));
    frame(0);
  };
  key(RawInput::Kind::KeyDown, SDLK_RSHIFT);
  EXPECT_TRUE(engine->input().shiftHeld);
  key(RawInput::Kind::KeyDown, SDLK_MINUS);
  EXPECT_TRUE(engine->input().shiftHeld);
  EXPECT_TRUE(engine->input().anyKeyDown);
  key(RawInput::Kind::KeyUp, SDLK_RSHIFT);
  EXPECT_FALSE(engine->input().shiftHeld);
  // anyKeyDown tells that some key is held, not that one was just pressed: the minus key keeps it
  // true after shift is let go.
  EXPECT_TRUE(engine->input().anyKeyDown);
  key(RawInput::Kind::KeyUp, SDLK_MINUS);
  EXPECT_FALSE(engine->input().anyKeyDown);
}

TEST_F(Loop, TypedTextReachesObjectsOnlyWhileTextInputIsOn) {
  auto& obj = loadRecordingScene("S");
  const RawInput text = RawInput::typed("ạ");
  // Text typed while input is off is dropped, not kept for later; otherwise the count after
  // startTextInput would be 2.
  engine->inject(text);
  frame(0);
  EXPECT_EQ(count("S:gui:TextInput"), 0);
  engine->startTextInput();
  engine->inject(text);
  frame(0);
  EXPECT_EQ(count("S:gui:TextInput"), 1);
  EXPECT_EQ(engine->input().textTyped, "ạ");
  // The last event of the frame is the repaint, so the text is the one before it.
  EXPECT_EQ(obj.events[obj.events.size() - 2].text, "ạ");
}

TEST_F(Loop, ScenesLoadInOrderAndLateObjectsStartBeforeTheirFirstStep) {
  loadRecordingScene("KVOL");
  frame();
  // An unknown scene name gives false and leaves the list of loaded scenes as it was.
  EXPECT_FALSE(engine->loadSceneAdditive("nope"));
  loadRecordingScene("KVOL1");
  EXPECT_THAT(engine->loadedScenes(), ElementsAre("KVOL", "KVOL1"));
  frame();
  // The first three entries are the first frame. In the second, KVOL1 starts before the fixed step
  // of either scene, and each later pass visits the scenes in load order.
  EXPECT_THAT(log, ElementsAre("KVOL:start", "KVOL:fixed", "KVOL:gui:Repaint", "KVOL1:start",
                               "KVOL:fixed", "KVOL1:fixed", "KVOL:gui:Repaint", "KVOL1:gui:Repaint"));
}

TEST_F(Loop, SceneLoadedFromAGuiPassJoinsWithoutDisturbingThePass) {
  // Writes nothing to the log, so the entries expected below all come from scene B.
  struct Loader : Behaviour {
    Engine* engine = nullptr;
    void onGUI(const GuiEvent& e) override {
      if (e.type == GuiEventType::MouseDown) engine->loadSceneAdditive("B");
    }
  };
  engine->registerScene("A", [this] {
    auto l = std::make_unique<Loader>();
    l->engine = engine.get();
    // The objects are held by unique_ptr, which cannot be copied out of an initializer list, so
    // the vector is filled with push_back.
    std::vector<std::unique_ptr<Behaviour>> v;
    v.push_back(std::move(l));
    return v;
  });
  engine->registerScene("B", [this] {
    std::vector<std::unique_ptr<Behaviour>> v;
    v.push_back(std::make_unique<RecordingBehaviour>(log, "B"));
    return v;
  });
  engine->loadScene("A");
  engine->inject(RawInput::pointer(RawInput::Kind::PointerDown, 1, 1));
  frame(0);
  // B joins while the MouseDown pass is running. It does not see that event, but it starts and is
  // repainted within the same frame.
  EXPECT_THAT(log, ElementsAre("B:start", "B:gui:Repaint"));
}

TEST_F(Loop, AnErrorInOneObjectIsLoggedAndTheOthersRunOn) {
  // Throws in each fixed step. Its scene is loaded ahead of S, so S is stepped only if the
  // exception is caught per object.
  struct Throws : Behaviour {
    void fixedUpdate() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> lines;
  mSystem::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  mSystem::resetLogLoiNong();
  engine->registerScene("T", [] {
    std::vector<std::unique_ptr<Behaviour>> v;
    v.push_back(std::make_unique<Throws>());
    return v;
  });
  engine->loadScene("T");
  loadRecordingScene("S");
  for (int i = 0; i < 3; ++i) frame();
  // The sink refers to the local vector, so it must be removed before the test returns.
  mSystem::setLogSink({});
  EXPECT_EQ(count("S:fixed"), 3);
  // Three steps threw, yet one line is expected. ASSERT stops here on an empty list, before
  // lines[0] is read.
  ASSERT_EQ(lines.size(), 1u);  // once per 5 s per place
  EXPECT_EQ(lines[0], "[LOI NONG] Engine.T | boom");
}

TEST_F(Loop, PauseResumeAndQuitReachEveryObject) {
  loadRecordingScene("S");
  frame(0);
  // Both arrive within one frame and must both be delivered; a resume does not cancel the pause
  // before it.
  engine->inject(RawInput::of(RawInput::Kind::Pause));
  engine->inject(RawInput::of(RawInput::Kind::Resume));
  frame(0);
  EXPECT_EQ(count("S:pause"), 1);
  EXPECT_EQ(count("S:resume"), 1);
  EXPECT_FALSE(engine->quitRequested());
  engine->inject(RawInput::of(RawInput::Kind::Quit));
  frame(0);
  EXPECT_TRUE(engine->quitRequested());
  engine->shutdown();
  // A second shutdown must not call the objects' quit again.
  engine->shutdown();
  EXPECT_EQ(count("S:quit"), 1);
}

TEST_F(Loop, RunStopsAfterTheStepLimitWithTheLastFrameDrawn) {
  loadRecordingScene("S");
  engine->setTargetFrameRate(30);
  engine->setStepLimit(300);
  const int64_t before = engine->clockMillis();
  engine->run();
  engine->shutdown();
  EXPECT_EQ(engine->fixedStepCount(), 300);
  EXPECT_EQ(count("S:fixed"), 300);
  // The last entry is the quit, so the one before it shows that the final frame was still drawn.
  EXPECT_EQ(log[log.size() - 2], "S:gui:Repaint");
  EXPECT_EQ(log.back(), "S:quit");
  // 300 steps of 20 ms are 6000 ms. Frames at 30 a second last about 33 ms and do not line up with
  // the steps, so the end may be off by about one frame.
  EXPECT_NEAR(static_cast<double>(engine->clockMillis() - before), 6000, 40);
}

TEST_F(Loop, UnsavedPreferencesAreWrittenAtQuit) {
  engine->preferences().setInt("levelScreenKN", 1);
  engine->shutdown();
  // A second object reads the file again, so the value must have reached the disk; nothing here
  // saves it explicitly.
  Preferences reread(dir / "prefs.json");
  EXPECT_EQ(reread.getInt("levelScreenKN"), 1);
}

TEST_F(Loop, ManualClockDrivesTheGameClock) {
  const int64_t t0 = mSystem::currentTimeMillis();
  engine->advanceClock(1234);
  // Exact equality holds because the game clock moves only when the engine's clock is advanced.
  EXPECT_EQ(mSystem::currentTimeMillis() - t0, 1234);
}

}  // namespace
}  // namespace kvo::test
