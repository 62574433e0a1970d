#pragma once
// A headless engine on a manual clock with recording objects, driven frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/LoopEngine.h"
#include "platform/support/TempDir.h"

namespace kvo::test {

// Remembers every hook call as a short text ("start", "fixed", "gui:KeyDown", ...).
class RecordingBehaviour : public Behaviour {
 public:
  explicit RecordingBehaviour(std::vector<std::string>& log, std::string tag = "")
      : log_(log), tag_(std::move(tag)) {}
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void onGUI(const GuiEvent& e) override;
  void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
  void onApplicationQuit() override { note("quit"); }

  std::vector<GuiEvent> events;

 private:
  void note(const std::string& what) { log_.push_back(tag_.empty() ? what : tag_ + ":" + what); }
  std::vector<std::string>& log_;
  std::string tag_;
};

std::string toString(GuiEventType type);

class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Advances the manual clock by ms, then runs one frame.
  void frame(int64_t ms = Engine::FIXED_STEP_MS);
  // Registers and loads a scene holding one RecordingBehaviour; returns it.
  RecordingBehaviour& loadRecordingScene(const std::string& name);
  int count(const std::string& entry) const;

  // Declared before the engine: its objects write to the log until it is gone.
  TempDir dir;
  std::vector<std::string> log;
  std::vector<RecordingBehaviour*> objects;
  std::unique_ptr<LoopEngine> engine;
};

}  // namespace kvo::test
