// Route travel hop by hop over the built-in world (exits and NPCs where the world puts them),
// with the game's answers played by the test: the pauses between hops, NPC menus by their
// numbers and by their captions, the roaming NPC, death on the way, capsules, and the ends
// of a journey (arrival, no route, a hop that never happens). Then manual travel: which exit
// is the left, centre or right one, when the map change is asked for, and its throttle.
#include <gtest/gtest.h>

#include "automation/ManualXmap.h"
#include "automation/XmapController.h"
#include "automation/XmapData.h"
#include "automation/support/FakeXmapTravel.h"
#include "world/formats/WorldData.h"

namespace kvo {
namespace {

using test::exitTo;
using test::FakeXmapTravel;

const formats::WorldData& world() { return formats::WorldData::builtin(); }

class Journey : public ::testing::Test {
 protected:
  Journey() { arrive(0); }

  // The character is on that map, laid out as the world lays it out.
  void arrive(int map) {
    game.mapId = map;
    game.mapName = world().mapName(map);
    game.mapExits.clear();
    game.npcs.clear();
    if (const auto* layout = world().map(map)) {
      game.width = layout->pxw();
      for (const auto& e : layout->exits)
        game.mapExits.push_back(TravelExit{e.minX, e.minY, e.maxX, e.maxY, e.isOffline, e.name, true});
      for (const auto& n : layout->npcs) game.npcs.insert(n.templateId);
    }
  }
  void frame() {
    if (data.IsLoading) data.Update(game);
    if (sw.IsXmapRunning) xmap.Update();
    game.now += 20;
  }
  // Frames until travel does something (or stops); what it did.
  std::vector<std::string> nextAction(int maxFrames = 500) {
    for (int i = 0; i < maxFrames && sw.IsXmapRunning && game.did.empty(); ++i) frame();
    lastActionAt = game.now;
    return game.take();
  }
  // The point of a "moveTo x y" line lies where the server takes the exit to `target`.
  void expectMoveIntoExitTo(const std::string& line, int target) {
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "moveTo %d %d", &x, &y), 2) << line;
    const auto* exit = world().map(game.mapId)->exitAt(x, y, 24);
    ASSERT_NE(exit, nullptr) << line << " is in no exit of map " << game.mapId;
    EXPECT_EQ(exit->target, target);
  }

  FakeXmapTravel game;
  XmapData data;
  XmapSwitches sw;
  XmapController xmap{game, data, sw};
  int64_t lastActionAt = 0;
};

TEST_F(Journey, WalksExitByExitWaitingBetweenHopsAndStopsOnArrival) {
  xmap.StartRunToMapId(3);
  const std::vector<int> path = {0, 1, 2, 3};
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    SCOPED_TRACE("hop from " + std::to_string(path[i]));
    const int64_t before = lastActionAt;
    const auto did = nextAction();
    ASSERT_EQ(did.size(), 1u);
    expectMoveIntoExitTo(did[0], path[i + 1]);
    if (i > 0) {
      EXPECT_GE(lastActionAt - before, XmapController::HOP_WAIT_MS + XmapController::SETTLE_WAIT_MS);
    }
    EXPECT_EQ(*xmap.WayXmap, path);
    EXPECT_EQ(xmap.IndexWay, static_cast<int>(i));
    arrive(path[i + 1]);
  }
  EXPECT_EQ(nextAction(), std::vector<std::string>{"hidePanel"});
  EXPECT_FALSE(sw.IsXmapRunning);
  EXPECT_EQ(game.menusClosed, 3) << "a menu left from a hop goes on each new map";
  EXPECT_FALSE(data.MyLinkMaps.has_value()) << "the graph is dropped at the end";
  EXPECT_FALSE(xmap.WayXmap.has_value());
}

TEST_F(Journey, ToTheCurrentMapEndsOnTheFirstFrameWithARoute) {
  xmap.StartRunToMapId(0);
  frame();  // the graph build is asked for
  EXPECT_TRUE(data.IsLoading);
  EXPECT_TRUE(sw.IsXmapRunning);
  frame();  // ... runs in one step (no capsule), and the plan of that frame is the arrival
  EXPECT_FALSE(sw.IsXmapRunning);
  EXPECT_EQ(game.take(), std::vector<std::string>{"hidePanel"});
}

TEST_F(Journey, NpcLinksConfirmTheirMenuPathOrTheEntryTheCaptionNames) {
  // "0 149 1 67 3 0": two levels of the menu, confirmed without waiting for the second.
  xmap.StartRunToMapId(149);
  EXPECT_EQ(nextAction(), (std::vector<std::string>{"gotoNpc 67", "openMenu 67", "confirmMenu 67 3", "confirmMenu 67 0"}));

  // Into the future the entry is found by its caption, whatever the link's numbers say: the
  // first try opens the menu, the next one picks from it.
  xmap.FinishXmap();
  game.take();
  arrive(27);
  xmap.StartRunToMapId(102);
  EXPECT_EQ(nextAction(), (std::vector<std::string>{"gotoNpc 38", "openMenu 38"}));
  game.menuNpc = 38;
  game.captions = {"Đến Rặng Mây Trắng", "Để sau", "  Đến Thành phố TƯƠNG LAI ", "Từ chối"};
  EXPECT_EQ(nextAction(), (std::vector<std::string>{"gotoNpc 38", "openMenu 38", "confirmMenu 38 2"}));
  // A menu without such an entry: the link's numbers.
  game.captions = {"Đến Rặng Mây Trắng", "Từ chối"};
  EXPECT_EQ(nextAction(), (std::vector<std::string>{"gotoNpc 38", "openMenu 38", "confirmMenu 38 1"}));
}

TEST_F(Journey, ARoamingNpcIsSoughtBetween27And29Through28UntilItShows) {
  arrive(28);
  game.npcs.erase(38);
  xmap.StartRunToMapId(102);
  // Each arrival is off the planned route, so travel plans again from there.
  for (const int next : {29, 28, 27, 28, 29}) {
    SCOPED_TRACE("towards " + std::to_string(next));
    const auto did = nextAction();
    ASSERT_EQ(did.size(), 1u);
    expectMoveIntoExitTo(did[0], next);
    arrive(next);
    game.npcs.erase(38);
  }
  game.npcs.insert(38);
  EXPECT_EQ(nextAction(), (std::vector<std::string>{"gotoNpc 38", "openMenu 38"}));
}

TEST_F(Journey, DeathOnTheWaySendsTheCharacterHomeAndPlansFromThere) {
  xmap.StartRunToMapId(3);
  expectMoveIntoExitTo(nextAction().at(0), 1);
  arrive(1);
  game.dead = true;
  EXPECT_EQ(nextAction(), std::vector<std::string>{"returnTown"});
  game.dead = false;
  arrive(21);
  const auto did = nextAction();
  ASSERT_EQ(did.size(), 1u);
  expectMoveIntoExitTo(did[0], 0);
  EXPECT_EQ(xmap.WayXmap->front(), 21);
  EXPECT_TRUE(sw.IsXmapRunning);
}

TEST_F(Journey, EndsWithAMessageWhenThereIsNoRouteOrTheHopNeverHappens) {
  struct Case {
    const char* what;
    int destination;
    bool canLeave;
    const char* message;
  } cases[] = {
      {"no route", 150, true, XmapController::NO_ROUTE},
      {"a map change that never comes", 3, false, XmapController::STALLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.infos.clear();
    game.nextMapOk = c.canLeave;
    xmap.StartRunToMapId(c.destination);
    for (int i = 0; i < 2000 && sw.IsXmapRunning; ++i) frame();
    EXPECT_FALSE(sw.IsXmapRunning);
    EXPECT_EQ(game.infos, std::vector<std::string>{c.message});
    EXPECT_EQ(game.take(), std::vector<std::string>{"hidePanel"});
  }
}

TEST_F(Journey, AHopWithoutALinkSaysSoAndDoesNothing) {
  data.LoadLinkMapBase(0, 0);
  xmap.NextMap(77);
  EXPECT_EQ(game.infos, std::vector<std::string>{XmapController::DATA_ERROR});
  EXPECT_TRUE(game.take().empty());
  EXPECT_EQ(xmap.VuDangMapNext, 77);
}

TEST_F(Journey, TheCapsulesListBecomesLinksTheRouteTakes) {
  arrive(5);
  game.bag = {193, 194};
  xmap.StartRunToMapId(24);
  frame();
  frame();  // base graph, then the VIP capsule
  EXPECT_EQ(game.used, std::vector<XmapGame::Capsule>{XmapGame::Capsule::Vip});
  EXPECT_TRUE(data.IsLoading);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(game.take().empty()) << "no hop while the list is awaited";
  // The list comes: the station and a name of no map.
  game.capsuleNames = {"Về nhà", "Chốn không tên", "Trạm tàu vũ trụ"};
  game.showPanelMapTrans = true;
  EXPECT_EQ(nextAction(), std::vector<std::string>{"mapSelect 2"});
  EXPECT_EQ(*xmap.WayXmap, (std::vector<int>{5, 24}));
  EXPECT_EQ(sw.IdMapCapsuleReturn, 5) << "the way back is where the capsule was used";
  EXPECT_EQ(data.GetMapNexts(5)->size(), 3u + 2u) << "the three walk links and two capsule links";
}

TEST_F(Journey, TheExitTo124From123IsItsLastExit) {
  arrive(123);
  game.mapExits.front().text = game.mapExits.back().text = "Lối khác";
  xmap.IdMapEnd = 124;
  EXPECT_EQ(xmap.FindWaypoint(124), game.mapExits.size() - 1);
  xmap.IdMapEnd = 122;
  EXPECT_EQ(xmap.FindWaypoint(124), std::nullopt);
}

// ---- manual travel ----

class Manual : public ::testing::Test {
 protected:
  Manual() {
    game.mapId = 1;
    game.width = 720;
    game.now = 5000;
  }
  FakeXmapTravel game;
  XmapData data;
  ManualXmap manual{game, data};
};

TEST_F(Manual, PicksTheExitOfThePositionAndAsksForTheChangeWhereNeeded) {
  const std::string n69 = world().mapName(69), n71 = world().mapName(71), n105 = world().mapName(105);
  const TravelExit left = exitTo(0, 40, "Trái"), right = exitTo(690, 720, "Phải"),
                   centre = exitTo(300, 340, "Giữa"), home = exitTo(300, 340, "Nhà", 240, true);
  struct Case {
    const char* what;
    int map;
    std::vector<TravelExit> exits;
    int position;
    bool inEntrance;
    std::vector<std::string> did;
  } cases[] = {
      {"a left edge exit is walked into (the step leaves by itself)", 1, {left, right}, ManualXmap::LEFT, false,
       {"moveTo 15 240"}},
      {"a right edge exit", 1, {left, centre, right}, ManualXmap::RIGHT, false, {"moveTo 705 240"}},
      {"the centre always asks", 1, {left, centre, right}, ManualXmap::CENTER, false, {"moveTo 330 240", "changeMap"}},
      {"a single exit serves every position and asks", 1, {right}, ManualXmap::LEFT, false,
       {"moveTo 705 240", "changeMap"}},
      {"an own entrance the character stands in asks offline", 1, {left, home}, ManualXmap::CENTER, true,
       {"moveTo 330 240", "changeMap offline"}},
      {"no exit there: the default place at ground height", 1, {left, centre}, ManualXmap::RIGHT, false,
       {"moveTo 660 168"}},
      {"map 27 has no centre exit", 27, {left, centre, right}, ManualXmap::CENTER, false, {"moveTo 360 770"}},
      {"on map 70 the exit named like 69 is the left one", 70,
       {exitTo(300, 340, n71), exitTo(400, 440, n69)}, ManualXmap::LEFT, false, {"moveTo 430 240"}},
      {"... and the one named like 71 the right one", 70,
       {exitTo(300, 340, n71), exitTo(690, 720, "Phải")}, ManualXmap::RIGHT, false, {"moveTo 330 240"}},
      {"on map 109 the centre is the exit named like 105", 109,
       {exitTo(300, 340, "Giữa"), exitTo(400, 440, n105)}, ManualXmap::CENTER, false, {"moveTo 430 240", "changeMap"}},
      {"a KVD map teleports inside it", 86, {left, right}, ManualXmap::LEFT, false, {"moveTo 60 770"}},
      {"maps 45 to 47 do nothing", 46, {left, right}, ManualXmap::LEFT, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeXmapTravel g;
    g.now = 5000;
    g.mapId = c.map;
    g.mapExits = c.exits;
    g.enterOffline = c.inEntrance;
    g.ground = {{660, 170}};
    ManualXmap m{g, data};
    m.LoadMap(c.position);
    EXPECT_EQ(g.take(), c.did);
  }
}

TEST_F(Manual, KvdMapRightGoesToItsNpc) {
  game.mapId = 88;
  game.npcPlaces = {{12, {100, 200}}, {33, {400, 250}}};
  manual.LoadMapRight();
  EXPECT_EQ(game.take(), (std::vector<std::string>{"focus 33", "moveTo 400 247"}));
}

TEST_F(Manual, PressesWithinASecondMoveOnceAndDefaultPlacesDoNotCount) {
  game.mapExits = {exitTo(0, 40, "Trái"), exitTo(690, 720, "Phải")};
  manual.LoadMapLeft();
  game.now += 999;
  manual.LoadMapLeft();
  EXPECT_EQ(game.take().size(), 1u);
  game.now += 1;
  manual.LoadMapCenter();  // no centre exit: the default place, no throttle
  manual.LoadMapCenter();
  EXPECT_EQ(game.take().size(), 2u);
  game.nextMapOk = false;
  game.now += 5000;
  manual.LoadMapLeft();
  EXPECT_TRUE(game.take().empty()) << "not during a map change";
}

}  // namespace
}  // namespace kvo
