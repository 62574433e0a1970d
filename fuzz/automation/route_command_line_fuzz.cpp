// kovara-route's command line: NUL-separated arguments of any bytes; a pair it accepts is
// answered as the program would.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/route/RouteCommandLine.h"
#include "tools/route/RouteTool.h"

// Cuts the input at NUL bytes into at most 64 arguments, keeping empty ones between separators,
// and parses them. The exit code must be -1, 0 or 2, and a 2 needs a message with the program's
// prefix. A -1 means run: unless all routes are asked for, the run must return 0 and print
// something.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  while (!rest.empty() && args.size() < 64) {
    const size_t end = rest.find('\0');
    args.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const kvo::ParsedRouteCommandLine parsed = kvo::parseRouteCommandLine(args);
  if (parsed.exitCode != -1 && parsed.exitCode != 0 && parsed.exitCode != 2) __builtin_trap();
  if (parsed.exitCode == 2 && parsed.message.rfind("kovara-route: ", 0) != 0) __builtin_trap();
  if (parsed.exitCode == -1 && !parsed.options.all) {
    std::ostringstream out, err;
    if (kvo::runRoute(parsed.options, out, err) != 0 || out.str().empty()) __builtin_trap();
  }
  return 0;
}
