// The grid request (-28/10): the server answers with the grid the client would read from its
// packaged file and the same map information as the map entry, and the client's own map
// loader takes the answer without falling back to a reload.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "shell/GameCanvas.h"
#include "wire/Message.h"
#include "wire/messages/CharacterRecord.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/formats/WorldData.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

std::vector<uint8_t> packagedGrid(int mapId) {
  std::ifstream in(std::filesystem::path(KVO_ASSETS_DIR) / "mymap" / std::to_string(mapId), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> encoded(const messages::MapGridAnswer& g) {
  std::vector<uint8_t> out;
  out.reserve(2 + g.cells.size());
  out.push_back(g.width);
  out.push_back(g.height);
  out.insert(out.end(), g.cells.begin(), g.cells.end());
  return out;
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
  const int first = e.map.mapID;

  c.requestMapGrid(first);
  const auto grid = parseMapGrid(c.waitFor(cmd::NOT_MAP, toClient::notMap::MAP_GRID));
  EXPECT_EQ(encoded(grid), packagedGrid(first)) << "map " << first;
  EXPECT_EQ(grid.info, e.map.info) << "the same map information as the entry";

  // Moved on, the client shows the new map: a request naming the old id (one sent before
  // the map entry arrived) is answered with the map the client now holds.
  ASSERT_FALSE(e.map.info.exits.empty());
  const auto second = goThrough(c, e.map.info.exits.front());
  ASSERT_NE(second.mapID, first);
  c.requestMapGrid(first);
  const auto now = parseMapGrid(c.waitFor(cmd::NOT_MAP, toClient::notMap::MAP_GRID));
  EXPECT_EQ(encoded(now), packagedGrid(second.mapID));
  EXPECT_EQ(now.info, second.info);
}

TEST_F(MapGridTest, OthersInTheZoneAreListedAgainAfterTheAnswer) {
  TestClient a(Wire::Tcp, ports.tcp), b(Wire::Tcp, ports.tcp);
  loginAsGuest(a);
  const Entered ea = createAndEnter(a, "Người đứng", 1);
  loginAsGuest(b);
  const Entered eb = createAndEnter(b, "Người hỏi", 1);
  ASSERT_EQ(ea.map.mapID, eb.map.mapID);
  ASSERT_EQ(ea.map.zoneID, eb.map.zoneID);
  b.sync();
  b.skipped().clear();

  // The client empties its character list when the answer comes, so the server re-lists.
  b.requestMapGrid(eb.map.mapID);
  b.waitFor(cmd::NOT_MAP, toClient::notMap::MAP_GRID);
  const auto enter = decodeFrame<messages::CharacterEnter>(b.waitFor(toClient::CHAR_ENTER), messages::LongWidth::Eight);
  EXPECT_EQ(enter.charId, ea.charId);
  b.sync();
  EXPECT_FALSE(sawCommand(b, toClient::CHAR_ENTER)) << "listed once, not itself";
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
  c.sendSub(cmd::NOT_MAP, toServer::notMap::CLIENT_OK);
  c.waitFor(toClient::NO_CHARACTER);
  c.createCharacter("Ngườinạp", 2, 0);
  auto list = readerOf(c.waitFor(toClient::CHAR_LIST));
  list.readSByte();
  const int32_t id = list.readInt();
  c.send(toServer::FINISH_UPDATE, [&](myWriter& w) { w.writeInt(id); });
  const Frame tileSets = c.waitFor(toClient::TILE_SETS);
  const Frame entry = c.waitFor(toClient::MAP_ENTRY);
  c.requestMapGrid(parseMapEntry(entry).mapID);
  const Frame answer = c.waitFor(cmd::NOT_MAP, toClient::notMap::MAP_GRID);

  HeadlessVariant v{std::filesystem::path(KVO_ASSETS_DIR)};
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
  const auto grid = parseMapGrid(answer);
  EXPECT_EQ(tm.tmw, grid.width);
  EXPECT_EQ(tm.tmh, grid.height);
  EXPECT_EQ(tm.mapID, parseMapEntry(entry).mapID) << "the answer keeps the map entered";
  const auto* layout = formats::WorldData::builtin().map(tm.mapID);
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(tm.tileTypeAt(layout->pxw() / 2, layout->groundY(), TileMap::T_TOP)) << "ground flags from the tile sets";
  EXPECT_EQ(tm.vGo.size(), static_cast<int>(grid.info.exits.size()));
  EXPECT_EQ(main.mapState().vMob.size(), static_cast<int>(grid.info.mobs.size()));
  EXPECT_EQ(main.world().myCharz()->cx, grid.info.cx);
  EXPECT_FALSE(main.world().isLoadingMap);
  EXPECT_FALSE(main.gameCanvas().isLoading);
  EXPECT_EQ(sent.count(toServer::FINISH_LOAD_MAP), 2) << "each load tells the server the map is loaded";
}

}  // namespace
}  // namespace kvo::test
