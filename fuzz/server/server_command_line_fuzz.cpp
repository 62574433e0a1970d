// kovara-server's command line: NUL-separated arguments of any bytes. A line that parses
// names no error; one that does not names the flag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  while (!rest.empty() && args.size() < 64) {
    const size_t end = rest.find('\0');
    args.push_back(rest.substr(0, end));
    rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
  }
  const auto line = kvo::server::parseCommandLine(args);
  if (!line.error.empty() && line.error.find("--") == std::string::npos && line.error.find("unknown flag") != 0)
    __builtin_trap();
  const auto& c = line.config;
  if (line.error.empty() && (c.tcpPort < -1 || c.tcpPort > 65535 || c.wsPort < -1 || c.wsPort > 65535)) __builtin_trap();
  return 0;
}
