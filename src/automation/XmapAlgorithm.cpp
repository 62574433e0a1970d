#include "automation/XmapAlgorithm.h"

#include <algorithm>
#include <cstdint>

// Why breadth-first layers give the exhaustive walk's answer.
//
// The walk tries the links of every map in list order and keeps a route only when it is
// strictly better than the one kept, so among the best routes it keeps the one it meets
// first: the lexicographically smallest by link position. A repeated link only meets the
// same route again later, so only the first link to each target counts.
//
// Without the bad-route rule the best route is a shortest path, and every shortest path is
// simple; following, from the start, the first link that stays on some shortest path gives
// the smallest one. The rule forbids one pattern: 27, 28 or 29, then 102, then 24. Take the
// walks that never break the rule and pass 102 at most once. A shortest such walk is simple:
// if it met a map twice, cutting out the loop between the two visits would give a shorter
// walk, and the cut only creates the step through the repeated map itself, which breaks the
// rule only when that map is 102, which the walk meets once. So the shortest good routes are
// exactly the shortest of those walks, and a breadth-first search over (map, one bit)
// states finds them: at 102 the bit says the route came from 27, 28 or 29, elsewhere that
// it has passed 102. When no good route exists every route is bad and the plain shortest
// one wins.

namespace kvo {
namespace {

constexpr int MAP_FUTURE = 102, MAP_SPACE_STATION = 24;

bool leadsIntoFuture(int id) { return id == 27 || id == 28 || id == 29; }

// The graph by dense index: the sorted source maps, then the end map when it has no links
// of its own. Each node keeps its distinct targets in first-link order; links to itself and
// to maps with no links that are not the end are dropped, since no route can use them.
class DenseGraph {
 public:
  DenseGraph(const LinkMaps& graph, int endId) {
    ids_.reserve(graph.size() + 1);
    std::vector<const std::vector<MapNext>*> links;
    links.reserve(graph.size());
    for (const auto& [id, list] : graph) {
      ids_.push_back(id);
      links.push_back(&list);
    }
    sources_ = ids_.size();
    indexByOffset();
    end_ = indexOf(endId);
    if (end_ < 0) {
      end_ = static_cast<int>(ids_.size());
      ids_.push_back(endId);
    }
    first_.reserve(ids_.size() + 1);
    std::vector<int> seenFrom(ids_.size(), -1);
    for (int from = 0; from < static_cast<int>(links.size()); ++from) {
      first_.push_back(static_cast<int>(targets_.size()));
      for (const MapNext& link : *links[static_cast<size_t>(from)]) {
        const int to = indexOf(link.MapID);
        if (to < 0 || to == from || seenFrom[static_cast<size_t>(to)] == from) continue;
        seenFrom[static_cast<size_t>(to)] = from;
        targets_.push_back(to);
      }
    }
    while (first_.size() <= ids_.size()) first_.push_back(static_cast<int>(targets_.size()));
  }

  int size() const { return static_cast<int>(ids_.size()); }
  int id(int node) const { return ids_[static_cast<size_t>(node)]; }
  int end() const { return end_; }
  // The source node of a map, or -1.
  int source(int mapId) const {
    if (!byOffset_.empty()) {
      const int64_t offset = static_cast<int64_t>(mapId) - ids_.front();
      return offset >= 0 && offset < static_cast<int64_t>(byOffset_.size()) ? byOffset_[static_cast<size_t>(offset)] : -1;
    }
    const auto begin = ids_.begin(), stop = ids_.begin() + static_cast<long>(sources_);
    const auto found = std::lower_bound(begin, stop, mapId);
    return found != stop && *found == mapId ? static_cast<int>(found - begin) : -1;
  }
  template <class Visit>
  bool anyTarget(int node, Visit visit) const {
    for (int i = first_[static_cast<size_t>(node)]; i < first_[static_cast<size_t>(node) + 1]; ++i)
      if (visit(targets_[static_cast<size_t>(i)])) return true;
    return false;
  }

 private:
  // Map ids are small numbers close together, so a table by id usually beats a search; ids
  // spread too far apart for one fall back to the search.
  void indexByOffset() {
    if (ids_.empty()) return;
    const int64_t span = static_cast<int64_t>(ids_.back()) - ids_.front() + 1;
    if (span > 4 * static_cast<int64_t>(ids_.size()) + 256) return;
    byOffset_.assign(static_cast<size_t>(span), -1);
    for (size_t node = 0; node < ids_.size(); ++node)
      byOffset_[static_cast<size_t>(static_cast<int64_t>(ids_[node]) - ids_.front())] = static_cast<int>(node);
  }
  int indexOf(int mapId) const {
    const int node = source(mapId);
    return node >= 0 || end_ < 0 || mapId != id(end_) ? node : end_;
  }

  std::vector<int> ids_;
  size_t sources_ = 0;
  int end_ = -1;
  std::vector<int> byOffset_;  // node by map id - the smallest source id, or empty
  std::vector<int> first_, targets_;
};

enum class Rule { AvoidBad, Any };

// A search state is 2 * node + bit (see the top of the file); -1 when the step is not taken.
int step(const DenseGraph& g, Rule rule, int state, int to) {
  if (rule == Rule::Any) return 2 * to;
  const int from = state / 2, bit = state % 2;
  if (g.id(from) == MAP_FUTURE) return bit && g.id(to) == MAP_SPACE_STATION ? -1 : 2 * to + 1;
  if (g.id(to) == MAP_FUTURE) return bit ? -1 : 2 * to + (leadsIntoFuture(g.id(from)) ? 1 : 0);
  return 2 * to + bit;
}

// The smallest (by link order) of the shortest routes from start to the end under the rule.
std::optional<std::vector<int>> firstShortestRoute(const DenseGraph& g, Rule rule, int start) {
  const size_t states = 2 * static_cast<size_t>(g.size());
  auto at = [](int state) { return static_cast<size_t>(state); };
  std::vector<int> level(states, -1);
  std::vector<int> order{2 * start};
  order.reserve(states);
  level[at(2 * start)] = 0;
  int endLevel = -1;
  for (size_t head = 0; head < order.size(); ++head) {
    const int state = order[head];
    if (endLevel >= 0 && level[at(state)] >= endLevel) break;
    if (state / 2 == g.end()) continue;  // a route stops at the end
    g.anyTarget(state / 2, [&](int to) {
      const int next = step(g, rule, state, to);
      if (next < 0 || level[at(next)] >= 0) return false;
      level[at(next)] = level[at(state)] + 1;
      order.push_back(next);
      if (to == g.end()) endLevel = level[at(next)];
      return false;
    });
  }
  if (endLevel < 0) return std::nullopt;

  // Which states lie on a shortest route: walk the layers back from the end.
  std::vector<char> onRoute(states, 0);
  auto leadsOn = [&](int state, int to) {
    const int next = step(g, rule, state, to);
    return next >= 0 && level[at(next)] == level[at(state)] + 1 && onRoute[at(next)];
  };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int state = *it;
    onRoute[at(state)] = level[at(state)] == endLevel
                             ? state / 2 == g.end()
                             : g.anyTarget(state / 2, [&](int to) { return leadsOn(state, to); });
  }

  std::vector<int> route{g.id(start)};
  route.reserve(static_cast<size_t>(endLevel) + 1);
  for (int state = 2 * start, hop = 0; hop < endLevel; ++hop) {
    g.anyTarget(state / 2, [&](int to) {
      if (!leadsOn(state, to)) return false;
      state = step(g, rule, state, to);
      route.push_back(g.id(to));
      return true;
    });
  }
  return route;
}

}  // namespace

std::optional<std::vector<int>> XmapAlgorithm::FindWay(const LinkMaps& graph, int idMapStart, int idMapEnd) {
  if (idMapStart == idMapEnd) return std::vector<int>{idMapStart};
  const DenseGraph g(graph, idMapEnd);
  const int start = g.source(idMapStart);
  if (start < 0) return std::nullopt;
  if (auto good = firstShortestRoute(g, Rule::AvoidBad, start)) return good;
  return firstShortestRoute(g, Rule::Any, start);
}

}  // namespace kvo
