// kovara-route: the route automatic travel takes between two maps, or between every pair.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/route/RouteCommandLine.h"
#include "tools/route/RouteTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const kvo::ParsedRouteCommandLine parsed = kvo::parseRouteCommandLine(args);
  if (parsed.exitCode >= 0) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exitCode;
  }
  std::ios::sync_with_stdio(false);
  const int code = kvo::runRoute(parsed.options, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? code : 1;
}
