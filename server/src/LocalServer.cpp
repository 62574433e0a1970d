/*
 * Starts from a default ServerConfig and overrides what the in-process server needs different;
 * other fields keep their defaults.
 */
#include "LocalServer.h"

namespace kvo::server {

ServerConfig localServerConfig(const std::filesystem::path& clientDataDir) {
  ServerConfig c;
  c.bindAddress = "127.0.0.1";
  c.publicHost = "127.0.0.1";
  c.tcpPort = 0;
  c.wsPort = 0;
  c.dataDir = clientDataDir / "local-server";
  c.logLevel = LogLevel::Warn;
  c.localVoiceServer = true;
  return c;
}

}  // namespace kvo::server
