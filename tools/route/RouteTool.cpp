/*
 * Loads the link graph for one character and writes the routes found in it, either for one pair or
 * for all ordered pairs. Loading must succeed before any search, so load errors end the run with
 * nothing on out.
 */
#include "tools/route/RouteTool.h"

#include <string>

#include "automation/XmapAlgorithm.h"
#include "automation/XmapData.h"

namespace kvo {
namespace {

void printRoute(const LinkMaps& graph, int from, int to, std::ostream& out) {
  const auto route = XmapAlgorithm::FindWay(graph, from, to);
  if (!route) {
    out << "none";
    return;
  }
  // Puts a space before every id but the first. The caller ends the line.
  for (size_t i = 0; i < route->size(); ++i) out << (i ? " " : "") << (*route)[i];
}

}  // namespace

int runRoute(const RouteOptions& options, std::ostream& out, std::ostream& err) {
  XmapData data;
  const auto errors = data.LoadLinkMapBase(options.gender, options.taskId);
  for (const std::string& error : errors) err << "kovara-route: " << error << '\n';
  if (!errors.empty()) return 1;
  const LinkMaps& graph = *data.MyLinkMaps;
  if (!options.all) {
    printRoute(graph, options.from, options.to, out);
    out << '\n';
    return 0;
  }
  const std::vector<int> maps = graphMaps(graph);
  for (int from : maps) {
    // The pairs include each map with itself.
    for (int to : maps) {
      out << from << ' ' << to << ' ';
      printRoute(graph, from, to, out);
      out << '\n';
    }
  }
  return 0;
}

}  // namespace kvo
