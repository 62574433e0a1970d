#pragma once
// One headless variant for the fuzz targets, created on first use and kept, with the
// log silenced so a long run does not flood the terminal.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/LoopEngine.h"
#include "platform/base/mSystem.h"
#include "shell/Main.h"
#include "shell/VariantInfo.h"

namespace kvo::fuzz {

inline std::filesystem::path& variantDir() {
  static std::filesystem::path dir;
  return dir;
}

inline Main& variant() {
  static std::unique_ptr<LoopEngine> engine;
  static std::unique_ptr<Main> main;
  if (!main) {
    mSystem::setLogSink([](std::string_view) {});
    auto& dir = variantDir();
    dir = std::filesystem::temp_directory_path() / ("kvo-fuzz-variant-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(variantDir(), ec);
    });
    EngineConfig config;
    config.dataDir = dir;
    config.resourcesDir = dir;
    config.manualClock = true;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
    if (!engine) std::abort();
    main = std::make_unique<Main>(VariantInfo::forTab(TabType::Tab1), *engine);
  }
  return *main;
}

}  // namespace kvo::fuzz
