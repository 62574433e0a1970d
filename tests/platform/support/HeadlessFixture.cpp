/*
 * Runs an engine without a window for tests, on a clock that moves only when told to, and records
 * what its objects are called with. SetUp builds the engine and spends its first frame,
 * loadRecordingScene puts a recorder into it, and each frame() then moves the clock and runs one
 * pass. The recorders write to the log shared through the fixture, where count() looks entries up.
 */
#include "platform/support/HeadlessFixture.h"

#include <algorithm>

namespace kvo::test {

std::string toString(GuiEventType type) {
  switch (type) {
    case GuiEventType::Repaint: return "Repaint";
    case GuiEventType::KeyDown: return "KeyDown";
    case GuiEventType::KeyUp: return "KeyUp";
    case GuiEventType::MouseDown: return "MouseDown";
    case GuiEventType::MouseUp: return "MouseUp";
    case GuiEventType::MouseDrag: return "MouseDrag";
    case GuiEventType::MouseMove: return "MouseMove";
    case GuiEventType::ScrollWheel: return "ScrollWheel";
    case GuiEventType::TextInput: return "TextInput";
    case GuiEventType::FingerDown: return "FingerDown";
    case GuiEventType::FingerMove: return "FingerMove";
    case GuiEventType::FingerUp: return "FingerUp";
  }
  // Reached only by a value without a case above; a new event type would be logged as \"?\" until
  // it gets one.
  return "?";
}

void RecordingBehaviour::onGUI(const GuiEvent& e) {
  // The event is kept whole for checks on its fields, while the log gets only its name, as in
  // \"S:gui:KeyDown\" for the tag S.
  events.push_back(e);
  note("gui:" + toString(e.type));
}

void HeadlessFixture::SetUp() {
  EngineConfig config;
  config.dataDir = dir.path();
  config.resourcesDir = dir.path();
  config.manualClock = true;
  config.width = 320;
  config.height = 200;
  std::string error;
  engine.reset();  // the old engine gives the game clock back before the new one takes it
  // These raw pointers refer to objects the engine's scenes owned, so they go together with it.
  objects.clear();
  engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  ASSERT_TRUE(engine) << error;
  engine->runFrame();  // the first frame only sets the time origin
}

void HeadlessFixture::frame(int64_t ms) {
  engine->advanceClock(ms);
  engine->runFrame();
}

RecordingBehaviour& HeadlessFixture::loadRecordingScene(const std::string& name) {
  RecordingBehaviour* made = nullptr;
  engine->registerScene(name, [this, name, &made] {
    std::vector<std::unique_ptr<Behaviour>> objs;
    auto b = std::make_unique<RecordingBehaviour>(log, name);
    // The pointer is taken before the move, since b is empty afterwards.
    made = b.get();
    objs.push_back(std::move(b));
    return objs;
  });
  EXPECT_TRUE(engine->loadSceneAdditive(name));
  objects.push_back(made);
  return *made;
}

int HeadlessFixture::count(const std::string& entry) const {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace kvo::test
