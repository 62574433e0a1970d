/*
 * Runs the whole application for a test on a headless engine whose manual clock frames() advances.
 * SetUp makes the data dir and takes over the log, start() then builds engine and application, and
 * the helpers that step or send input need both. tap() and key() inject a press and its release,
 * then run the frames that handle them. Calling stop() and then start() gives a second run over
 * the same data dir.
 */
#include "shell/support/ShellFixture.h"

#include <stdlib.h>

#include <cmath>
#include <variant>

#include "platform/DrawCommand.h"
#include "platform/base/mSystem.h"
#include "shell/GameCanvas.h"

namespace kvo::test {

void ShellFixture::SetUp() {
  // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "kvo-shell-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dataDir = pattern;
  mSystem::resetLogLoiNong();
  {
    std::lock_guard lock(logMutex_);
    logLines_.clear();
  }
  // Session threads log too.
  mSystem::setLogSink([this](std::string_view line) {
    std::lock_guard lock(logMutex_);
    logLines_.emplace_back(line);
  });
}

void ShellFixture::stop() {
  if (engine) engine->shutdown();
  // The application was built on *engine, so it has to go first.
  app.reset();
  engine.reset();
}

void ShellFixture::TearDown() {
  stop();
  // The sink captures this, so it must be replaced before the fixture is destroyed.
  mSystem::setLogSink({});
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

void ShellFixture::start(int width, int height) {
  EngineConfig config;
  config.dataDir = dataDir;
  config.resourcesDir = resourcesDir.empty() ? std::filesystem::path(KVO_ASSETS_DIR) : resourcesDir;
  if (!std::filesystem::is_directory(config.resourcesDir)) config.resourcesDir = dataDir;
  config.manualClock = true;
  config.width = width;
  config.height = height;
  std::string error;
  engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  ASSERT_TRUE(engine) << error;
  engine->runFrame();  // sets the time origin
  app = std::make_unique<Application>(*engine);
  ASSERT_TRUE(app->loadLaunchScene());
}

void ShellFixture::frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine->advanceClock(stepMs());
    engine->runFrame();
  }
}

int64_t ShellFixture::stepMs() const {
  // The automation hub sets the engine's time scale at start-up: a step is then shorter.
  const float scale = engine->timeScale();
  // Rounded up so that a frame does not fall short of a scaled step: 25 ms at scale 2 would give
  // 13, not 12.
  return scale > 0 ? static_cast<int64_t>(std::ceil(static_cast<float>(Engine::FIXED_STEP_MS) / scale))
                   : Engine::FIXED_STEP_MS;
}

void ShellFixture::runUntilUp() {
  // Gives up after 20 frames, so a variant that does not come up fails the assertion instead of
  // looping forever.
  for (int i = 0; i < 20 && !v1().isRun; ++i) frames();
  ASSERT_TRUE(v1().isRun);
  frames();
}

void ShellFixture::tap(int x, int y) {
  const int zoom = app->frontZoomLevel();
  const float px = static_cast<float>(x * zoom), py = static_cast<float>(y * zoom);
  inject(RawInput::pointer(RawInput::Kind::PointerDown, px, py));
  inject(RawInput::pointer(RawInput::Kind::PointerUp, px, py));
  frames(2);
}

void ShellFixture::key(int32_t sdlKey, bool shift) {
  RawInput down = RawInput::key(RawInput::Kind::KeyDown, sdlKey);
  down.shift = shift;
  RawInput up = RawInput::key(RawInput::Kind::KeyUp, sdlKey);
  up.shift = shift;
  inject(down);
  inject(up);
  frames(2);
}

std::vector<std::string> ShellFixture::takeLog() {
  std::lock_guard lock(logMutex_);
  // Copies out and empties the list under one lock, so a line logged meanwhile by another thread
  // is kept for the next call.
  return std::exchange(logLines_, {});
}

std::vector<std::string> ShellFixture::logSoFar() const {
  std::lock_guard lock(logMutex_);
  return logLines_;
}

std::vector<std::string> ShellFixture::drawnStrings(Main& m) const {
  std::vector<std::string> out;
  for (const DrawCommand& cmd : m.g().commands()) {
    if (const auto* s = std::get_if<DrawString>(&cmd)) out.push_back(s->text);
  }
  return out;
}

}  // namespace kvo::test
