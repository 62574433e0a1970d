#pragma once
// kovara-server in a process: binds its endpoints, runs the event loop on its own thread
// and keeps the game world. The executable and the client's --local-server start it the
// same way:
//
//   kvo::server::GameServer server;
//   ServerConfig config;            // ports 0 = any free port, -1 = endpoint off
//   config.dataDir = dir;
//   BoundPorts ports = server.start(config);   // throws std::runtime_error
//   ... connect to 127.0.0.1:ports.tcp (or ws://127.0.0.1:ports.ws/) ...
//   server.stop();                  // closes every connection and saves the accounts
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ServerConfig.h"

namespace kvo::server {

struct BoundPorts {
  int tcp = -1;
  int ws = -1;
  int download = -1;
};

class GameServer {
 public:
  GameServer();
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Loads the accounts, binds every endpoint and starts the loop. Throws std::runtime_error
  // (naming the endpoint or file) when anything fails; nothing is left running then.
  BoundPorts start(const ServerConfig& config);
  // Idempotent. Returns after the loop ended and the accounts were written: false when
  // something could not be saved.
  bool stop();
  bool running() const;

  // The certificate in use on the WebSocket endpoint (empty without TLS): the file a client
  // adds to its trusted CAs for a self-signed server.
  std::filesystem::path certificatePath() const;
  // Open client connections (for tests and the log).
  size_t connectionCount() const;
  // The voice server clients are sent to ("" without voice).
  std::string voiceServer() const;
  // Writes to client sockets so far (for tests and benchmarks of the batching).
  uint64_t writeCount() const;

 private:
  struct Impl;
  static void startVoice(Impl& impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvo::server
