#pragma once
// The whole application on a headless engine with a manual clock: one frame advances the
// clock by one fixed step (at the engine's time scale), so frame n runs fixed step n. Input
// goes in in canvas units.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LoopEngine.h"
#include "platform/RawInput.h"
#include "shell/Application.h"
#include "shell/Main.h"

namespace kvo::test {

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the engine (window size before the variant sets its own) and the application.
  void start(int width = 1024, int height = 600);
  // Ends the run; the data dir stays for the next start.
  void stop();
  // A fresh data dir and log, for table tests that need a new run per row.
  void restart() {
    TearDown();
    SetUp();
  }
  void frames(int n = 1);
  // Milliseconds of the clock one frame advances: one fixed step at the time scale.
  int64_t stepMs() const;
  // Runs until variant 1 finished its first-time set-up.
  void runUntilUp();
  // A tap (press, release) at canvas units of the front variant, or a key stroke, delivered
  // in one frame's GUI passes; a second frame gives the logic its step on it.
  void tap(int x, int y);
  void key(int32_t sdlKey, bool shift = false);
  void inject(RawInput input) { engine->inject(std::move(input)); }

  Main& v1() { return *app->variant(0); }
  Main* v2() { return app->variant(1); }
  // The log lines written since the last call.
  std::vector<std::string> takeLog();
  // Every log line kept so far (a copy: network threads log too).
  std::vector<std::string> logSoFar() const;
  // Strings drawn in the front variant's last presented frame.
  std::vector<std::string> drawnStrings(Main& m) const;

  std::filesystem::path dataDir;
  std::filesystem::path resourcesDir;  // empty: the build's generated assets
  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<Application> app;

 private:
  mutable std::mutex logMutex_;  // logLines_
  std::vector<std::string> logLines_;
};

}  // namespace kvo::test
