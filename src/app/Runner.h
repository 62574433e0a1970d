#pragma once
// One run of kovara from parsed options: data dir, engine, client, script, loop, and the
// screenshot and state dump at the end. The client itself comes from a factory so this
// module (and its tests) need nothing of the game.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/Options.h"
#include "platform/LoopEngine.h"

namespace kvo {

// What the game side supplies to a run.
class ClientApp {
 public:
  virtual ~ClientApp() = default;
  // Scenes are registered and the launch scene loaded by the factory; this brings variant
  // 1 or 2 to the front as the variant switch button does (input script "tab N").
  virtual void switchToVariant(int variant) = 0;
  // Zoom level of the front variant, for input-script coordinates in canvas units.
  virtual int frontZoomLevel() const = 0;
  // Adds the game's fields (per variant) to the state dump: the state of the last step, taken
  // before the end of the run closes the connections.
  virtual void dumpState(nlohmann::json& state) const = 0;
  // Adds what is complete only once the run has closed them (a recording's closing records).
  virtual void dumpClosedState(nlohmann::json& /*state*/) const {}
  // The front variant waits for a server answer (a virtual-time run paces in real time then).
  virtual bool waitsForServer() const { return false; }
};

using ClientFactory = std::function<std::unique_ptr<ClientApp>(LoopEngine& engine)>;
// Starts the local server for --local-server and points the options at it; false with a
// reason to stop the run.
using LocalServerStarter = std::function<bool(AppOptions& options, std::string& error)>;

struct RunHooks {
  ClientFactory client;             // required
  LocalServerStarter localServer;   // empty: --local-server is not available in this build
  // Called once the loop has ended, before the screenshot and the state dump.
  std::function<void()> runEnded;
  // Where the engine's backend choice can be overridden (tests run headless regardless).
  std::function<EngineConfig(const AppOptions&, const std::filesystem::path& dataDir)> config;
};

// The exit code of the run: 0 fine, 1 environment problem (one line on stderr naming the
// path or the package), 2 bad command line.
int runKovara(AppOptions options, const RunHooks& hooks);

// The engine part of the state dump: steps, frames, scenes, screen.
void dumpEngineState(const LoopEngine& engine, nlohmann::json& state);

}  // namespace kvo
