#pragma once
// A world without sockets or an event loop, for unit tests and benchmarks: its accounts (in
// a database under the config's data dir, or in memory when that is empty), a manual clock,
// and link drivers whose receive() first lets every finished write and hash come back.
#include <memory>
#include <string>

#include "AccountBackend.h"
#include "World.h"
#include "server/client/LinkDriver.h"

namespace kvo::test {

// Password work runs inside the request (no worker threads), so a test stays in step.
inline server::ServerConfig inStep(server::ServerConfig config) {
  config.hashThreads = 0;
  return config;
}

struct WorldHarness {
  explicit WorldHarness(server::ServerConfig c, server::LogLevel level = server::LogLevel::Error)
      : config(inStep(std::move(c))), log(level), backend(config, log), world(config, log, backend, [this] { return now; }) {}

  std::unique_ptr<LinkDriver> driver(uint64_t number) {
    return std::make_unique<LinkDriver>(number, config, log, world, [this] { settle(); });
  }
  void tick(int64_t at) {
    now = at;
    world.tick(at);
    settle();
  }
  // What finished on other threads comes back as the loop brings it (World::finishCompletions).
  void settle() {
    do backend.drainWrites();
    while (world.finishCompletions() > 0);
  }

  server::ServerConfig config;
  server::ServerLog log;
  server::AccountBackend backend;
  int64_t now = 1000;
  server::World world;
};

}  // namespace kvo::test
