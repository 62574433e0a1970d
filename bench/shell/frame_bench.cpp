// One frame of an idle client (the splash screen): one fixed step and one draw, replayed by
// the headless backend. Baselines in the same run: the engine frame with nothing in it, and
// the frame of an object that presents an empty picture (the cost of showing any frame).
// The last one measures the client alone: its step and its recorded draw.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "platform/LoopEngine.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Application.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"

namespace kvo {
namespace {

// Presents an empty command list on every repaint.
class EmptyPresenter : public Behaviour {
 public:
  explicit EmptyPresenter(Engine& engine) : engine_(engine) {}
  void onGUI(const GuiEvent& event) override {
    if (event.type == GuiEventType::Repaint) engine_.present(g_);
  }

 private:
  Engine& engine_;
  mGraphics g_;
};

enum class Scene { Empty, EmptyPresenter, Client };

struct Run {
  explicit Run(Scene scene) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    EngineConfig config;
    config.dataDir = dir;
    config.resourcesDir = std::filesystem::is_directory(KVO_ASSETS_DIR) ? KVO_ASSETS_DIR : dir;
    config.manualClock = true;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
    if (!engine) std::abort();
    mSystem::setLogSink([](std::string_view) {});
    engine->runFrame();
    if (scene == Scene::Client) {
      app = std::make_unique<Application>(*engine);
      app->loadLaunchScene();
    } else {
      LoopEngine* e = engine.get();
      engine->registerScene("s", [e, scene] {
        std::vector<std::unique_ptr<Behaviour>> objects;
        if (scene == Scene::EmptyPresenter) objects.push_back(std::make_unique<EmptyPresenter>(*e));
        return objects;
      });
      engine->loadSceneAdditive("s");
    }
    for (int i = 0; i < 20; ++i) frame();  // past the warm-up and the set-up
  }
  ~Run() {
    engine->shutdown();
    app.reset();
    engine.reset();
    mSystem::setLogSink({});
    std::filesystem::remove_all(dir);
  }
  // Exactly one fixed step and one repaint pass.
  void frame() {
    engine->advanceClock(Engine::FIXED_STEP_MS);
    engine->runFrame();
  }

  std::filesystem::path dir;
  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<Application> app;
};

void BM_EmptyEngineFrame(benchmark::State& state) {
  Run run(Scene::Empty);
  for (auto _ : state) run.frame();
}
BENCHMARK(BM_EmptyEngineFrame);

void BM_EmptyPresentedFrame(benchmark::State& state) {
  Run run(Scene::EmptyPresenter);
  for (auto _ : state) run.frame();
}
BENCHMARK(BM_EmptyPresentedFrame);

void BM_SplashStepAndDraw(benchmark::State& state) {
  Run run(Scene::Client);
  for (auto _ : state) run.frame();
  state.counters["paints"] = run.app->variant(0)->paintCount;
}
BENCHMARK(BM_SplashStepAndDraw);

// The client's own share: the logic step and the recording of the draw, no replay.
void BM_SplashStepAndRecord(benchmark::State& state) {
  Run run(Scene::Client);
  Main& m = *run.app->variant(0);
  for (auto _ : state) {
    m.fixedUpdate();
    m.g().xoaDanhSachLenh();
    m.gameCanvas().paint(m.g());
    m.g().reset();
  }
  state.counters["commands"] = static_cast<double>(m.g().commands().size());
}
BENCHMARK(BM_SplashStepAndRecord);

}  // namespace
}  // namespace kvo
