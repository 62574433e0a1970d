#pragma once
// kovara-server's command line, parsed from a table of flags.
#include <string>
#include <vector>

#include "ServerConfig.h"

namespace kvo::server {

struct CommandLine {
  ServerConfig config;
  bool help = false;
  bool version = false;
  std::string error;  // names the flag; empty when the line parsed
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
// "kovara-server VERSION\n"
std::string versionText();

}  // namespace kvo::server
