#pragma once
// One whole variant on a headless manual-clock engine, over a fresh data dir and a resources
// dir the test may fill (map grids, pictures), for the tests and benchmarks that need the
// screens and the engine. Its dispatch is open to every command, as in play. (The handlers
// alone: tests/protocol/support/HandlerHarness.h.)
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/LoopEngine.h"
#include "protocol/Controller.h"
#include "shell/Main.h"
#include "shell/VariantInfo.h"

namespace kvo::test {

class HeadlessVariant {
 public:
  // resources: the packaged files (default: an empty dir of the test's own); dataDir: the
  // records (default: a fresh dir, removed at the end).
  explicit HeadlessVariant(std::filesystem::path resources = {}, std::filesystem::path dataDir = {},
                           TabType tab = TabType::Tab1) {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("kvo-maps-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "res");
    EngineConfig config;
    config.dataDir = dataDir.empty() ? root_ / "data" : dataDir;
    config.resourcesDir = resources.empty() ? root_ / "res" : resources;
    config.manualClock = true;
    config.width = 640;
    config.height = 360;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
    if (!engine) throw std::runtime_error("no headless engine: " + error);
    main = std::make_unique<Main>(VariantInfo::forTab(tab), *engine);
    main->controller().setStage(Stage::InGame);
  }
  ~HeadlessVariant() {
    main.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes a packaged file under the test's resources dir.
  void writeResource(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const auto file = root_ / "res" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<Main> main;

 private:
  std::filesystem::path root_;
};

}  // namespace kvo::test
