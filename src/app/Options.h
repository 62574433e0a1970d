#pragma once
// The kovara command line, parsed from one table of flags (name, value, help, handler).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/LogLevel.h"

namespace kvo {

struct ServerOption {  // --server NAME:HOST:PORT
  std::string name;
  std::string host;
  int port = 0;
};

struct AppOptions {
  bool headless = false;
  bool virtualTime = false;  // headless with a manual clock: no waiting between frames
  std::optional<std::string> dataDir;
  int64_t steps = 0;  // 0: run until quit
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> inputScript;
  std::optional<std::filesystem::path> dumpState;
  std::vector<ServerOption> servers;  // replaces the built-in list when not empty
  std::optional<std::string> proto;   // "tcp" or "wss"
  std::optional<bool> tls;            // --tls / --no-tls
  std::optional<int> wsPort;          // --ws-port
  std::optional<bool> touch;          // --touch / --no-touch
  bool localServer = false;
  std::optional<std::filesystem::path> record;  // every message of the front variant's sessions
  bool recordAll = false;                       // with record: both variants
  std::optional<std::filesystem::path> replay;  // play a recording back without a server
  LogLevel logLevel = LogLevel::Info;
};

struct ParsedCommandLine {
  AppOptions options;
  // -1: go on and run; otherwise exit with this code after printing `message`
  // (0 for --help / --version on stdout, 2 for a bad command line on stderr).
  int exitCode = -1;
  std::string message;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args);
std::string usageText();

}  // namespace kvo
