/*
 * Carries one run from parsed options to an exit code. runKovara prepares the data dir, input
 * script and optional local server, then creates the engine, then the client through its hook, and
 * runs the loop. Afterwards it takes the screenshot and the state while the engine and client are
 * still up, shuts the engine down, lets the client add its closing fields and writes the dump. The
 * signal handlers reach the running engine through one atomic pointer, set for the length of the
 * run.
 */
#include "app/Runner.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/base/AtomicFile.h"
#include "platform/DataDir.h"
#include "platform/InputScript.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

// Returns the code it was given, so a caller can print and leave in one statement: `return
// failWith(error)` ends the run with 1.
int failWith(const std::string& line, int code = 1) {
  std::fprintf(stderr, "kovara: %s\n", line.c_str());
  return code;
}

// The engine Ctrl+C and SIGTERM stop: the run then ends as after its last step (screenshot,
// state dump, records saved, connections closed).
std::atomic<LoopEngine*> stoppedBySignal{nullptr};

// The pointer is null outside a SignalStop's lifetime, and the signal is then ignored. The handler
// just requests the quit, so run() returns normally and the steps after it still happen.
void stopOnSignal(int) {
  if (LoopEngine* engine = stoppedBySignal.load()) engine->requestQuit();
}

// Must be declared after the engine it points at: locals are destroyed in reverse order, so the
// handlers are gone before the engine is. The pointer is set before the handlers go in and cleared
// after they come out, so an installed handler finds an engine.
class SignalStop {
 public:
  explicit SignalStop(LoopEngine& engine) {
    stoppedBySignal = &engine;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
  }
  ~SignalStop() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    stoppedBySignal = nullptr;
  }
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;
};

bool wantsWindow(const AppOptions& options) {
  return !options.headless && (processEnv("DISPLAY") || processEnv("WAYLAND_DISPLAY"));
}

EngineConfig defaultConfig(const AppOptions& options, const std::filesystem::path& dataDir) {
  EngineConfig config;
  config.dataDir = dataDir;
  config.manualClock = options.virtualTime;
  if (auto resources = processEnv("KOVARA_RESOURCES_DIR")) config.resourcesDir = *resources;
  return config;
}

// Bytes that are not valid UTF-8 are replaced in the output; with the library's default handler
// dump() would throw on them and the whole dump would be lost.
bool writeDump(const std::filesystem::path& file, const nlohmann::json& state) {
  std::string error;
  const std::string text = state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (writeFileAtomically(file, text, &error)) return true;
  failWith("cannot write the state dump: " + error);
  return false;
}

}  // namespace

// Sets just the "engine" key, so other keys already in `state` stay.
void dumpEngineState(const LoopEngine& engine, nlohmann::json& state) {
  state["engine"] = {
      {"fixedSteps", engine.fixedStepCount()},
      {"frames", engine.frameCount()},
      {"scenes", engine.loadedScenes()},
      {"screen", {{"width", engine.screenWidth()}, {"height", engine.screenHeight()}}},
      {"timeScale", engine.timeScale()},
      {"targetFrameRate", engine.targetFrameRate()},
  };
}

int runKovara(AppOptions options, const RunHooks& hooks) {
  mSystem::setLogLevel(options.logLevel);
  std::string error;
  const auto dataDir = resolveDataDir(options.dataDir, processEnv, &error);
  if (!dataDir) return failWith(error);
  if (!ensureWritableDir(*dataDir, &error)) return failWith(error);

  // The script is loaded before any window or client exists, so an unreadable one ends the run
  // early.
  std::optional<InputScript> script;
  if (options.inputScript) {
    script = InputScript::load(*options.inputScript, &error);
    if (!script) return failWith(error);
  }
  // Comes before the config and the client are made, because the hook may change `options` (the
  // server list, for example). With no hook the run goes on after the message; a hook that fails
  // ends it.
  if (options.localServer) {
    if (!hooks.localServer) {
      std::fprintf(stderr, "kovara: --local-server is not available in this build\n");
    } else if (!hooks.localServer(options, error)) {
      return failWith("local server: " + error);
    }
  }

  EngineConfig config = hooks.config ? hooks.config(options, *dataDir) : defaultConfig(options, *dataDir);
  const auto kind = wantsWindow(options) ? LoopEngine::BackendKind::Sdl : LoopEngine::BackendKind::Headless;
  auto engine = LoopEngine::create(kind, config, &error);
  bool headless = kind == LoopEngine::BackendKind::Headless;
  // Only a failed window gets a second try. A failed headless engine leaves `engine` null and ends
  // the run below.
  if (!engine && kind == LoopEngine::BackendKind::Sdl) {
    headless = true;
    // A display that cannot be used is no reason not to play a script or take a screenshot:
    // fall back to headless, and say so.
    std::fprintf(stderr, "kovara: no window could be opened (%s); running headless%s\n", error.c_str(),
                 options.steps > 0 ? "" : " until stopped with Ctrl+C");
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  } else if (engine && kind == LoopEngine::BackendKind::Headless && options.steps == 0) {
    std::fprintf(stderr, "kovara: running headless (no window) until stopped with Ctrl+C; --steps N ends it by itself\n");
  }
  if (!engine) return failWith(error);
  // Without a window there is nobody to hear: no sound device unless SDL_AUDIODRIVER asks for
  // one (the disk driver feeds the microphone from a file and records the output).
  if (headless && !processEnv("SDL_AUDIODRIVER")) {
    // The last argument 0 keeps a value that is already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  if (options.steps > 0) engine->setStepLimit(options.steps);
  const SignalStop signalStop(*engine);

  auto client = hooks.client(*engine);
  if (!client) return failWith("the game client could not be created");
  // The callback holds a bare pointer to the client, so it has to be removed before client.reset()
  // below.
  if (options.virtualTime) engine->setClockHold([app = client.get()] { return app->waitsForServer(); });
  std::optional<ScriptPlayer> player;
  if (script) {
    ClientApp* app = client.get();
    // The zoom is asked for through a callback, not copied here, since a script can switch
    // variants and the front one's zoom may differ.
    player.emplace(std::move(*script), [app] { return app->frontZoomLevel(); },
                   [app](int variant) { app->switchToVariant(variant); });
    player->attach(*engine);
  }

  engine->run();
  if (hooks.runEnded) hooks.runEnded();

  int code = 0;
  if (options.screenshot) {
    if (engine->saveScreenshot(*options.screenshot)) {
      std::printf("kovara: screenshot written to %s\n", options.screenshot->c_str());
    } else {
      // A failed screenshot sets the exit code without returning, so the state dump is still
      // written and the shutdown still runs.
      code = 1;
    }
  }
  nlohmann::json state = nlohmann::json::object();
  if (options.dumpState) {
    // Taken before shutdown(), while the scenes and connections are as the last step left them.
    dumpEngineState(*engine, state);
    client->dumpState(state);
  }
  engine->setBeforeFixedStep({});
  engine->setClockHold({});
  engine->shutdown();  // objects go before the client they belong to
  if (options.dumpState) {
    client->dumpClosedState(state);
    if (!writeDump(*options.dumpState, state)) code = 1;
  }
  client.reset();
  return code;
}

}  // namespace kvo
