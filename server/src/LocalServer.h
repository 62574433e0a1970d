#pragma once
// The settings of the server the client starts in its own process (kovara --local-server):
// loopback only, free ports, its accounts beside the client's data. Start it with
// GameServer::start(localServerConfig(dir)) and point the client at the returned ports.
#include <filesystem>

#include "ServerConfig.h"

namespace kvo::server {

ServerConfig localServerConfig(const std::filesystem::path& clientDataDir);

}  // namespace kvo::server
