// The grid request (-28/10): the server answers with the grid the client would read from its
// packaged file and the same map information as the map entry, and the client's own map
// loader takes the answer without falling back to a reload.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/mSystem.h"
#include "protocol/Controller.h"
#include "wire/Message.h"
#include "protocol/Service.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "shell/GameCanvas.h"
#include "world/GameScr.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/formats/WorldData.h"
#include "world/map_builder.h"
#include "world/map_variant.h"

namespace kvo::test {
namespace {

std::vector<uint8_t> packagedGrid(int mapId) {
  std::ifstream in(std::filesystem::path(KVO_ASSETS_DIR) / "mymap" / std::to_string(mapId), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> encoded(const MapGridSeen& g) {
  std::vector<uint8_t> out;
  out.reserve(2 + g.cells.size());
  out.push_back(static_cast<uint8_t>(g.width));
  out.push_back(static_cast<uint8_t>(g.height));
  out.insert(out.end(), g.cells.begin(), g.cells.end());
  return out;
}

void expectSameInfo(const MapEntrySeen& grid, const MapEntrySeen& entry) {
  EXPECT_EQ(grid.x, entry.x);
  EXPECT_EQ(grid.y, entry.y);
  ASSERT_EQ(grid.exits.size(), entry.exits.size());
  for (size_t i = 0; i < grid.exits.size(); ++i) {
    EXPECT_EQ(grid.exits[i].name, entry.exits[i].name);
    EXPECT_EQ(grid.exits[i].minX, entry.exits[i].minX);
    EXPECT_EQ(grid.exits[i].maxY, entry.exits[i].maxY);
  }
  EXPECT_EQ(grid.mobs, entry.mobs);
  EXPECT_EQ(grid.npcs.size(), entry.npcs.size());
  EXPECT_EQ(grid.items, entry.items);
}

class MapGridTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
  }
};

TEST_F(MapGridTest, AnswersTheCurrentMapFromTheGeneratedGrid) {
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  const Entered e = createAndEnter(c, "Ôngbảnđồ", 0);
  const int first = e.map.mapId;

  c.requestMapGrid(first);
  const MapGridSeen grid = parseMapGrid(c.waitFor(-28, 10));
  EXPECT_EQ(encoded(grid), packagedGrid(first)) << "map " << first;
  expectSameInfo(grid.info, e.map);

  // Moved on, the client shows the new map: a request naming the old id (one sent before
  // the map entry arrived) is answered with the map the client now holds.
  ASSERT_FALSE(e.map.exits.empty());
  const MapEntrySeen second = goThrough(c, e.map.exits.front());
  ASSERT_NE(second.mapId, first);
  c.requestMapGrid(first);
  const MapGridSeen now = parseMapGrid(c.waitFor(-28, 10));
  EXPECT_EQ(encoded(now), packagedGrid(second.mapId));
  expectSameInfo(now.info, second);
}

TEST_F(MapGridTest, OthersInTheZoneAreListedAgainAfterTheAnswer) {
  TestClient a(Wire::Tcp, ports.tcp), b(Wire::Tcp, ports.tcp);
  loginAsGuest(a);
  const Entered ea = createAndEnter(a, "Người đứng", 1);
  loginAsGuest(b);
  const Entered eb = createAndEnter(b, "Người hỏi", 1);
  ASSERT_EQ(ea.map.mapId, eb.map.mapId);
  ASSERT_EQ(ea.map.zone, eb.map.zone);
  b.sync();
  b.skipped().clear();

  // The client empties its character list when the answer comes, so the server re-lists.
  b.requestMapGrid(eb.map.mapId);
  b.waitFor(-28, 10);
  auto r = readerOf(b.waitFor(-5));
  EXPECT_EQ(r.readInt(), ea.charId);
  b.sync();
  EXPECT_FALSE(sawCommand(b, -5)) << "listed once, not itself";
}

TEST_F(MapGridTest, BeforeEnteringAMapTheRequestDropsTheConnection) {
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  c.requestMapGrid(0);
  EXPECT_TRUE(c.waitClosed());
}

// The real client's map loader reads what the server sent: tile sets, map entry, grid answer.
TEST_F(MapGridTest, TheClientLoadsTheAnswerOverItsMap) {
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  c.send(-28, [](myWriter& w) { w.writeByte(13); });
  c.waitFor(2);
  c.createCharacter("Ngườinạp", 2, 0);
  auto list = readerOf(c.waitFor(0));
  list.readSByte();
  const int32_t id = list.readInt();
  c.send(-38, [&](myWriter& w) { w.writeInt(id); });
  const Frame tileSets = c.waitFor(-82);
  const Frame entry = c.waitFor(-24);
  c.requestMapGrid(parseMapEntry(entry).mapId);
  const Frame answer = c.waitFor(-28, 10);

  MapVariant v{std::filesystem::path(KVO_ASSETS_DIR)};
  Main& main = *v.main;
  RecordingSession sent;
  main.service().setSession(&sent);
  std::vector<std::string> errors;
  mSystem::resetLogLoiNong();
  mSystem::setLogSink([&errors](std::string_view line) {
    if (line.find("[LOI NONG]") != std::string_view::npos) errors.emplace_back(line);
  });
  for (const Frame* f : {&tileSets, &entry, &answer}) {
    Message msg(f->command, f->payload);
    main.controller().onMessage(msg);
  }
  mSystem::setLogSink({});
  EXPECT_EQ(errors, std::vector<std::string>{}) << "the map information failed to load";

  const TileMap& tm = main.tileMap();
  const MapGridSeen grid = parseMapGrid(answer);
  EXPECT_EQ(tm.tmw, grid.width);
  EXPECT_EQ(tm.tmh, grid.height);
  EXPECT_EQ(tm.mapID, parseMapEntry(entry).mapId) << "the answer keeps the map entered";
  const auto* layout = formats::WorldData::builtin().map(tm.mapID);
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(tm.tileTypeAt(layout->pxw() / 2, layout->groundY(), TileMap::T_TOP)) << "ground flags from the tile sets";
  EXPECT_EQ(tm.vGo.size(), static_cast<int>(grid.info.exits.size()));
  EXPECT_EQ(main.gameScr().vMob.size(), grid.info.mobs);
  EXPECT_EQ(main.world().myCharz()->cx, grid.info.x);
  EXPECT_FALSE(main.world().isLoadingMap);
  EXPECT_FALSE(main.gameCanvas().isLoading);
  EXPECT_EQ(sent.count(-39), 2) << "each load tells the server the map is loaded";
}

}  // namespace
}  // namespace kvo::test
