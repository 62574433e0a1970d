// The route search against the exhaustive walk it replaces: the routes travel relies on,
// every pair of every graph the game builds, and many random graphs with repeated links and
// routes through the future and back.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "automation/XmapAlgorithm.h"
#include "automation/XmapData.h"
#include "automation/support/ExhaustiveRoute.h"
#include "automation/support/FakeXmapGame.h"

namespace kvo {
namespace {

using test::Way;

LinkMaps builtinGraph(int gender, int taskId) {
  XmapData data;
  EXPECT_TRUE(data.LoadLinkMapBase(gender, taskId).empty());
  return *data.MyLinkMaps;
}

// A graph from (from, to) links, in order.
LinkMaps graphOf(std::initializer_list<std::pair<int, int>> links) {
  LinkMaps graph;
  for (const auto& [from, to] : links) graph[from].push_back(MapNext{to, TypeMapNext::AutoWaypoint, std::nullopt});
  return graph;
}

std::string shown(const std::optional<Way>& way) {
  if (!way) return "none";
  std::ostringstream out;
  for (int id : *way) out << id << ' ';
  return out.str();
}

// Compares every ordered pair of the graph's maps (and a map it lacks) with the walk over
// all simple paths; returns the first few differences.
std::vector<std::string> differencesFromExhaustive(const LinkMaps& graph) {
  std::vector<int> maps = graphMaps(graph);
  maps.push_back(1000000);  // a map the graph does not know
  std::vector<std::string> out;
  for (int from : maps) {
    const auto best = test::exhaustiveWaysFrom(graph, from);
    for (int to : maps) {
      const auto kept = best.find(to);
      const std::optional<Way> expected = kept == best.end() ? std::nullopt : std::optional<Way>(kept->second);
      const auto found = XmapAlgorithm::FindWay(graph, from, to);
      if (found != expected && out.size() < 5)
        out.push_back(std::to_string(from) + " -> " + std::to_string(to) + ": " + shown(found) + "instead of " + shown(expected));
    }
  }
  return out;
}

TEST(XmapAlgorithmTest, RoutesOfTheBuiltInGraph) {
  struct Case {
    int gender, taskId, from, to;
    std::optional<Way> route;
  };
  const Case cases[] = {
      {0, 0, 5, 5, Way{5}},           // itself
      {0, 0, 39, 39, Way{39}},        // itself, for a map without links
      {0, 0, 39, 0, std::nullopt},    // no links out
      {0, 0, 0, 39, std::nullopt},    // no links in
      {0, 0, 27, 24, Way{27, 3, 2, 24}},  // the shorter 27 -> 102 -> 24 is into the future and back
      {0, 0, 28, 24, Way{28, 27, 3, 2, 24}},
      {0, 0, 102, 24, Way{102, 24}},  // leaving the future is fine
      {0, 0, 27, 92, Way{27, 102, 92}},
      {0, 0, 21, 22, std::nullopt},  // only the own home map is linked
      {1, 0, 7, 22, Way{7, 22}},
      {2, 0, 84, 26, Way{84, 26}},   // the shop leads to the own space station
      {0, 0, 19, 109, Way{19, 68, 69, 70, 71, 72, 64, 65, 63, 66, 67, 73, 74, 75, 76, 77, 81, 82, 83, 79, 80, 105, 109}},
      {0, 31, 19, 109, Way{19, 109}},  // the late quest's link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gender) + "/" + std::to_string(c.taskId) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(XmapAlgorithm::FindWay(builtinGraph(c.gender, c.taskId), c.from, c.to), c.route);
  }
}

TEST(XmapAlgorithmTest, TiesAndBadRoutesOnSmallGraphs) {
  struct Case {
    const char* what;
    LinkMaps graph;
    int from, to;
    std::optional<Way> route;
  };
  const Case cases[] = {
      {"equal lengths: the first link wins", graphOf({{1, 2}, {1, 3}, {2, 4}, {3, 4}}), 1, 4, Way{1, 2, 4}},
      {"equal lengths, links the other way round", graphOf({{1, 3}, {1, 2}, {2, 4}, {3, 4}}), 1, 4, Way{1, 3, 4}},
      {"a repeated link counts where it first stands", graphOf({{1, 3}, {1, 2}, {1, 3}, {2, 4}, {3, 4}}), 1, 4, Way{1, 3, 4}},
      {"the tie is decided at the first difference", graphOf({{1, 2}, {1, 3}, {2, 6}, {2, 5}, {3, 5}, {5, 4}, {6, 4}}), 1, 4, Way{1, 2, 6, 4}},
      {"fewer maps beat the earlier link", graphOf({{1, 2}, {1, 5}, {2, 3}, {3, 4}, {5, 4}}), 1, 4, Way{1, 5, 4}},
      {"a good route beats a shorter bad one", graphOf({{27, 102}, {27, 3}, {102, 24}, {3, 2}, {2, 24}}), 27, 24, Way{27, 3, 2, 24}},
      {"a bad route when it is the only one", graphOf({{29, 102}, {102, 24}}), 29, 24, Way{29, 102, 24}},
      {"between bad routes the shorter wins", graphOf({{5, 27}, {5, 28}, {27, 6}, {6, 28}, {28, 102}, {102, 24}}), 5, 24, Way{5, 28, 102, 24}},
      {"entering 102 from elsewhere is good", graphOf({{27, 102}, {27, 93}, {93, 102}, {102, 24}}), 27, 24, Way{27, 93, 102, 24}},
      {"a good walk through 102 twice is no route", graphOf({{27, 102}, {102, 93}, {93, 102}, {102, 24}}), 27, 24, Way{27, 102, 24}},
      {"the good route must not meet a map twice", graphOf({{27, 5}, {5, 102}, {27, 102}, {102, 24}, {102, 5}}), 27, 24, Way{27, 5, 102, 24}},
      {"a route stops at its end", graphOf({{1, 2}, {2, 3}, {3, 2}}), 1, 2, Way{1, 2}},
      {"a link to itself is never taken", graphOf({{1, 1}, {1, 2}}), 1, 2, Way{1, 2}},
      {"an empty link list has no route", LinkMaps{{1, {}}}, 1, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XmapAlgorithm::FindWay(c.graph, c.from, c.to), c.route);
    EXPECT_EQ(test::FindWayExhaustive(c.graph, c.from, c.to), c.route) << "the fixture itself is wrong";
  }
}

TEST(XmapAlgorithmTest, SameAsTheExhaustiveWalkOnEveryBuiltInGraph) {
  for (int gender = 0; gender <= 2; ++gender) {
    for (int taskId : {0, 31}) {
      SCOPED_TRACE("gender " + std::to_string(gender) + ", task " + std::to_string(taskId));
      EXPECT_EQ(differencesFromExhaustive(builtinGraph(gender, taskId)), std::vector<std::string>{});
    }
  }
}

TEST(XmapAlgorithmTest, SameAsTheExhaustiveWalkWithCapsuleLinks) {
  const auto& world = formats::WorldData::builtin();
  const std::pair<int, int> places[] = {{0, 27}, {0, 102}, {1, 22}, {2, 84}};  // gender, capsule used on
  for (const auto& [gender, here] : places) {
    SCOPED_TRACE("gender " + std::to_string(gender) + ", capsule used on map " + std::to_string(here));
    test::FakeXmapGame game;
    game.charGender = gender;
    game.taskId = 31;
    game.mapId = here;
    game.mapName = world.mapName(here);
    game.bag = {193};
    game.capsuleReturn = 28;
    game.capsuleNames = {"Về nhà", "Trạm tàu vũ trụ", "Về chỗ cũ: " + world.mapName(28), world.mapName(102),
                         world.mapName(5), world.mapName(131), world.mapName(19), "Nơi chưa ai đến"};
    XmapData data;
    data.LoadLinkMaps();
    data.Update(game);
    game.showPanelMapTrans = true;  // the list has arrived
    data.Update(game);
    ASSERT_FALSE(data.IsLoading);
    ASSERT_EQ(data.GetMapNexts(here)->back().Type, TypeMapNext::Capsule);
    EXPECT_EQ(differencesFromExhaustive(*data.MyLinkMaps), std::vector<std::string>{});
  }
}

// Graphs of a few maps around 27, 28, 29, 102 and 24, with repeated links, links to
// themselves, maps without links, empty link lists and, now and then, a far-off id.
LinkMaps randomGraph(std::mt19937& rng) {
  auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  std::vector<int> maps;
  for (int special : {24, 27, 28, 29, 102})
    if (chance(70)) maps.push_back(special);
  const int fillers = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < fillers; ++i) maps.push_back(std::uniform_int_distribution<int>(0, 6)(rng) * 13 - 20);
  if (chance(10)) maps.push_back(50000);  // ids far apart
  auto pick = [&]() { return maps[std::uniform_int_distribution<size_t>(0, maps.size() - 1)(rng)]; };
  LinkMaps graph;
  auto link = [&graph](int from, int to) { graph[from].push_back(MapNext{to, TypeMapNext::NpcMenu, std::vector<int>{}}); };
  const int links = std::uniform_int_distribution<int>(0, 3 * static_cast<int>(maps.size()))(rng);
  for (int i = 0; i < links; ++i) {
    if (chance(15)) {  // into the future and back, from one of its doors
      link(27 + std::uniform_int_distribution<int>(0, 2)(rng), 102);
      link(102, 24);
    } else {
      link(pick(), pick());
    }
  }
  if (chance(20)) graph[pick()];  // an entry, perhaps without links
  return graph;
}

TEST(XmapAlgorithmTest, SameAsTheExhaustiveWalkOnRandomGraphs) {
  std::mt19937 rng(20240517);
  for (int i = 0; i < 5000; ++i) {
    const LinkMaps graph = randomGraph(rng);
    const auto differences = differencesFromExhaustive(graph);
    ASSERT_EQ(differences, std::vector<std::string>{}) << "random graph " << i;
  }
}

// The all-targets walk the comparisons above use is the per-pair walk in another form.
TEST(XmapAlgorithmTest, AllTargetsWalkKeepsWhatThePerPairWalkKeeps) {
  std::mt19937 rng(7);
  auto check = [](const LinkMaps& graph, int from) {
    const auto best = test::exhaustiveWaysFrom(graph, from);
    for (int to : graphMaps(graph)) {
      const auto kept = best.find(to);
      ASSERT_EQ(test::FindWayExhaustive(graph, from, to), kept == best.end() ? std::nullopt : std::optional<Way>(kept->second))
          << from << " -> " << to;
    }
  };
  for (int i = 0; i < 500; ++i) {
    const LinkMaps graph = randomGraph(rng);
    for (int from : graphMaps(graph)) check(graph, from);
  }
  check(builtinGraph(0, 31), 50);  // the source of the built-in graph's costliest pair
}

}  // namespace
}  // namespace kvo
