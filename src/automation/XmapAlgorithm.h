#pragma once
// The route search of automatic travel.
//
// The route it gives is the one an exhaustive depth-first walk over every simple path would
// keep: a route that goes 27, 28 or 29 -> 102 -> 24 (the future and straight back) is taken
// only when no other route exists; otherwise the route with the fewest maps wins, and among
// those the one met first when trying every map's links in list order. It finds that route
// with breadth-first layers instead, in time linear in the graph (see XmapAlgorithm.cpp).
#include <optional>
#include <vector>

#include "automation/XmapGraph.h"

namespace kvo {

class XmapAlgorithm {
 public:
  // The maps from idMapStart to idMapEnd, both included; absent when no route exists.
  static std::optional<std::vector<int>> FindWay(const LinkMaps& graph, int idMapStart, int idMapEnd);
};

}  // namespace kvo
