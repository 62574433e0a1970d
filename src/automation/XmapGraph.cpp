/*
 * Flattens the link graph into one list of map ids.
 */
#include "automation/XmapGraph.h"

#include <algorithm>

namespace kvo {

std::vector<int> graphMaps(const LinkMaps& graph) {
  std::vector<int> maps;
  for (const auto& [from, links] : graph) {
    maps.push_back(from);
    for (const MapNext& link : links) maps.push_back(link.MapID);
  }
  // Sorting must come first, because unique only drops equal neighbours.
  std::ranges::sort(maps);
  maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
  return maps;
}

}  // namespace kvo
