// kovara: the game client. Everything but this wiring lives in the libraries.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"
#include "shell/Application.h"

namespace {

// The game shell as a run sees it.
class ShellClient : public kvo::ClientApp {
 public:
  explicit ShellClient(kvo::Engine& engine) : app_(engine) {}
  bool start() { return app_.loadLaunchScene(); }
  void switchToVariant(int variant) override { app_.switchToVariant(variant); }
  int frontZoomLevel() const override { return app_.frontZoomLevel(); }
  void dumpState(nlohmann::json& state) const override { app_.dumpState(state); }

 private:
  kvo::Application app_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  kvo::ParsedCommandLine parsed = kvo::parseCommandLine(args);
  if (parsed.exitCode >= 0) {
    std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  kvo::RunHooks hooks;
  hooks.client = [](kvo::LoopEngine& engine) -> std::unique_ptr<kvo::ClientApp> {
    auto client = std::make_unique<ShellClient>(engine);
    if (!client->start()) return nullptr;
    return client;
  };
  return kvo::runKovara(std::move(parsed.options), hooks);
}
