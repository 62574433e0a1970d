#pragma once
// The route search as first written: an exhaustive depth-first walk over every simple path,
// keeping the best route found so far. Slow on purpose; the fast search must answer exactly
// what it answers. Header-only so the benchmarks use the same walk.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "automation/XmapGraph.h"

namespace kvo::test {

using Way = std::vector<int>;

// x -> 102 -> 24 with x one of 27, 28, 29: into the future and straight back.
inline bool IsWayGoFutureAndBack(const Way& way) {
  for (size_t i = 2; i < way.size(); ++i)
    if ((way[i - 2] == 27 || way[i - 2] == 28 || way[i - 2] == 29) && way[i - 1] == 102 && way[i] == 24) return true;
  return false;
}

inline bool IsBadWay(const Way& way) { return IsWayGoFutureAndBack(way); }

inline bool IsWayBetter(const Way& a, const Way& b) {
  const bool badA = IsBadWay(a), badB = IsBadWay(b);
  if (badA != badB) return badB;
  return a.size() < b.size();
}

inline std::optional<Way> GetBestWay(const std::vector<Way>& ways) {
  if (ways.empty()) return std::nullopt;
  Way best = ways.front();
  for (size_t i = 1; i < ways.size(); ++i)
    if (IsWayBetter(ways[i], best)) best = ways[i];
  return best;
}

// Counts the calls, the measure of the walk's cost.
inline std::optional<Way> FindWayExhaustive(const LinkMaps& graph, int idMapEnd, const Way& wayPassed, int64_t& calls) {
  ++calls;
  const int last = wayPassed.back();
  if (last == idMapEnd) return wayPassed;
  const auto entry = graph.find(last);
  if (entry == graph.end()) return std::nullopt;
  std::vector<Way> ways;
  for (const MapNext& next : entry->second) {
    if (std::find(wayPassed.begin(), wayPassed.end(), next.MapID) != wayPassed.end()) continue;
    Way passed = wayPassed;
    passed.push_back(next.MapID);
    if (auto way = FindWayExhaustive(graph, idMapEnd, passed, calls)) ways.push_back(std::move(*way));
  }
  return GetBestWay(ways);
}

inline std::optional<Way> FindWayExhaustive(const LinkMaps& graph, int idMapStart, int idMapEnd, int64_t& calls) {
  return FindWayExhaustive(graph, idMapEnd, Way{idMapStart}, calls);
}

inline std::optional<Way> FindWayExhaustive(const LinkMaps& graph, int idMapStart, int idMapEnd) {
  int64_t calls = 0;
  return FindWayExhaustive(graph, idMapStart, idMapEnd, calls);
}

// Every target at once: one walk over every simple path from the start, each path offered
// to its last map. The walk to one target above meets that target's paths in the same order
// (it only leaves out paths through the target), so the kept routes are the same.
inline std::map<int, Way> exhaustiveWaysFrom(const LinkMaps& graph, int idMapStart) {
  std::map<int, Way> best;
  Way passed{idMapStart};
  auto walk = [&](auto& self) -> void {
    const int last = passed.back();
    auto kept = best.find(last);
    if (kept == best.end()) best.emplace(last, passed);
    else if (IsWayBetter(passed, kept->second)) kept->second = passed;
    const auto entry = graph.find(last);
    if (entry == graph.end()) return;
    for (const MapNext& next : entry->second) {
      if (std::find(passed.begin(), passed.end(), next.MapID) != passed.end()) continue;
      passed.push_back(next.MapID);
      self(self);
      passed.pop_back();
    }
  };
  walk(walk);
  return best;
}

}  // namespace kvo::test
