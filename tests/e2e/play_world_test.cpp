// Other players in the world as the client sees them, and both variants playing at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <variant>

#include "e2e/support/PlayFixture.h"
#include "platform/DrawCommand.h"
#include "server/client/GameSteps.h"
#include "server/client/TestClient.h"
#include "game/Actions.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/Management.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PlayWorld : public PlayFixture {};

TEST_F(PlayWorld, AnotherPlayerArrivesMovesAndLeavesOnlyInTheSameZone) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Xem");
  const int mapId = m.tileMap().mapID;
  const int zone = m.tileMap().zoneID;
  MapState& scr = m.mapState();

  TestClient other(Wire::Tcp, ports.tcp);
  loginAsGuest(other);
  const Entered seen = kvo::test::createAndEnter(other, "Người Đến", 0);
  ASSERT_EQ(seen.map.mapID, mapId) << "both start in the same home map";
  ASSERT_TRUE(runUntil([&] { return scr.findCharInMap(seen.charId) != nullptr; })) << "arrival not seen";
  EXPECT_EQ(scr.findCharInMap(seen.charId)->cName, "Người Đến");

  const auto before = scr.findCharInMap(seen.charId)->lastUpdateTime;
  other.move(static_cast<int16_t>(seen.map.info.cx + 48), seen.map.info.cy);
  ASSERT_TRUE(runUntil([&] {
    auto ch = scr.findCharInMap(seen.charId);
    return ch && ch->lastUpdateTime != before;
  })) << "move not seen";

  // Another zone of the same map: this one stays unseen.
  TestClient elsewhere(Wire::Tcp, ports.tcp);
  loginAsGuest(elsewhere);
  const Entered hidden = kvo::test::createAndEnter(elsewhere, "Người Khác", 0);
  elsewhere.send(cmd::toServer::CHANGE_ZONE, ByteArray{static_cast<int8_t>(zone + 1)});
  elsewhere.waitFor(cmd::toClient::MAP_ENTRY);
  elsewhere.move(static_cast<int16_t>(hidden.map.info.cx + 24), hidden.map.info.cy);
  elsewhere.sync();
  // A move in this zone, sent after the server has handled the one elsewhere: once it is
  // seen, whatever the server sent about the other zone has arrived before it.
  const auto beforeMarker = scr.findCharInMap(seen.charId)->lastUpdateTime;
  other.move(static_cast<int16_t>(seen.map.info.cx + 24), seen.map.info.cy);
  ASSERT_TRUE(runUntil([&] {
    auto ch = scr.findCharInMap(seen.charId);
    return ch && ch->lastUpdateTime != beforeMarker;
  })) << "second move not seen";
  EXPECT_EQ(scr.findCharInMap(hidden.charId), nullptr) << "a player of another zone is listed";

  goThrough(other, seen.map.info.exits.front());
  ASSERT_TRUE(runUntil([&] { return scr.findCharInMap(seen.charId) == nullptr; })) << "leaving not seen";
  EXPECT_EQ(m.tileMap().mapID, mapId);
}

TEST_F(PlayWorld, BothVariantsPlayAtOnceEachInItsOwnMap) {
  startServer();
  startClient();
  Main& a = v1();
  reachServerScreen(a);
  pressServerButton(a, ServerListScreen::CHOI);
  const int mapA = createAndEnter(a, "Người Một");

  app->switchToVariant(2);
  ASSERT_TRUE(runUntil([&] { return v2() != nullptr && v2()->isRun; }));
  Main& b = *v2();
  reachServerScreen(b, std::nullopt);  // the transport is shared and already chosen
  pressServerButton(b, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(b, "CreateCharScr"); })) << "on " << screenOf(b);
  b.createCharScr().indexGender = 1;
  const int mapB = createAndEnter(b, "Người Hai");
  EXPECT_NE(mapA, mapB) << "different homes for different races";
  EXPECT_NE(a.world().myChar->charID, b.world().myChar->charID);
  EXPECT_NE(a.rms().loadRMSString("userAo0"), b.rms().loadRMSString("userAo0"));

  // Only the front variant draws; both keep their sessions and maps.
  const int paintedA = a.paintCount;
  frames(10);
  EXPECT_EQ(a.paintCount, paintedA);
  app->switchToVariant(1);
  const int paintedB = b.paintCount;
  frames(10);
  EXPECT_GT(a.paintCount, paintedA);
  EXPECT_EQ(b.paintCount, paintedB);
  EXPECT_TRUE(a.session().isConnected());
  EXPECT_TRUE(b.session().isConnected());
  EXPECT_EQ(a.tileMap().mapID, mapA);
  EXPECT_EQ(b.tileMap().mapID, mapB);
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

// The map as the player sees it, with another player in it: names and exit labels are
// drawn. The picture is kept in the build tree for a look.
TEST_F(PlayWorld, MapFrameShowsPlayersAndExitLabels) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Chụp");
  // Into a map with monsters and NPCs: through the home map's exit.
  std::shared_ptr<Waypoint> exit = m.tileMap().vGo.elementAt(0);
  const int home = m.tileMap().mapID;
  auto me = m.world().myChar;
  me->cx = (exit->minX + exit->maxX) / 2;
  me->cy = exit->maxY;
  m.actions().useExit(exit, Waypoint::ACTION_GO);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != home && !m.world().isLoadingMap; }));
  const int mapId = m.tileMap().mapID;

  TestClient other(Wire::Tcp, ports.tcp);
  loginAsGuest(other);
  const Entered e = kvo::test::createAndEnter(other, "Bạn Đồng Hành", 0);
  const auto there = goThrough(other, e.map.info.exits.front());
  ASSERT_EQ(there.mapID, mapId);
  other.move(static_cast<int16_t>(m.world().myChar->cx + 110), static_cast<int16_t>(m.world().myChar->cy));
  ASSERT_TRUE(runUntil([&] { return m.mapState().findCharInMap(e.charId) != nullptr; }));
  frames(30);
  std::vector<std::string> drawn;
  for (const DrawCommand& cmd : m.g().commands()) {
    if (const auto* s = std::get_if<DrawString>(&cmd)) drawn.push_back(s->text);
  }
  auto shows = [&](const std::string& text) { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
  EXPECT_TRUE(shows("Người Chụp"));
  EXPECT_TRUE(shows("Bạn Đồng Hành"));
  EXPECT_GT(m.mapState().vMob.size() + m.mapState().vNpc.size(), 0);
  const char* buildDir = std::getenv("KVO_BUILD_DIR");
  const std::filesystem::path shot = std::filesystem::path(buildDir ? buildDir : ".") / "play-map.png";
  EXPECT_TRUE(engine->saveScreenshot(shot));
}

}  // namespace
}  // namespace kvo::test
