// kovara: the game client. Everything but this wiring lives in the libraries.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"

namespace {

// Until the game shell is wired in, the engine runs with no scene.
class EmptyClient : public kvo::ClientApp {
 public:
  void switchToVariant(int) override {}
  int frontZoomLevel() const override { return 1; }
  void dumpState(nlohmann::json&) const override {}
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
  hooks.client = [](kvo::LoopEngine&) { return std::make_unique<EmptyClient>(); };
  return kvo::runKovara(std::move(parsed.options), hooks);
}
