#pragma once
// The world the server's fuzz targets drive: accounts in memory, password work inside the
// request, a silent log and a clock the target moves.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AccountBackend.h"
#include "World.h"

namespace kvo::fuzz {

// Fills buffers with a fixed pattern: connection keys stay the same from run to run.
inline void pattern(uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 73 + 41);
}

inline server::ServerConfig fuzzConfig() {
  server::ServerConfig config;
  config.dataDir.clear();
  config.hashThreads = 0;
  config.pbkdf2Iterations = 1;
  config.bossFirstMs = 0;  // the bosses are out from the first tick
  return config;
}

struct FuzzWorld {
  server::ServerConfig config = fuzzConfig();
  server::ServerLog log{server::LogLevel::Error};
  server::AccountBackend accounts{config, log};
  int64_t now = 0;
  server::World world{config, log, accounts, [this] { return now; }};
  FuzzWorld() { log.setSink([](std::string_view) {}); }
};

}  // namespace kvo::fuzz
