#pragma once
// The map graph of automatic travel: for every source map, the links out of it in the order
// they were added (the order the route search tries them in).
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kvo {

// How a link is crossed.
enum class TypeMapNext : int32_t {
  AutoWaypoint = 0,  // walk into the waypoint that leads to the target
  NpcMenu = 1,       // Info: NPC template id, then one menu entry per confirmation
  NpcPanel = 2,      // Info: NPC template id, menu entry, transport panel entry
  Position = 3,      // reserved; no built-in data uses it
  Capsule = 4,       // Info: entry of the capsule's transport panel
};

struct MapNext {
  int MapID = 0;
  TypeMapNext Type = TypeMapNext::AutoWaypoint;
  std::optional<std::vector<int>> Info;  // absent for waypoint links
};

using LinkMaps = std::map<int, std::vector<MapNext>>;

// Every map of the graph, ascending: the sources and the targets of their links.
std::vector<int> graphMaps(const LinkMaps& graph);

}  // namespace kvo
