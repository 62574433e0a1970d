#pragma once
// The kovara-route command line: the character whose graph to search and the pair (or all
// pairs) to answer.
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

struct RouteOptions {
  int gender = -1;  // 0 to 2
  int taskId = -1;  // the main quest
  bool all = false;
  int from = -1, to = -1;  // map ids, unless all
};

struct ParsedRouteCommandLine {
  RouteOptions options;
  // -1: go on; otherwise exit with this code after printing `message` (0 for --help on
  // stdout, 2 for a bad command line on stderr).
  int exitCode = -1;
  std::string message;
};

ParsedRouteCommandLine parseRouteCommandLine(const std::vector<std::string_view>& args);
std::string routeUsageText();

}  // namespace kvo
