// A fresh start played through the screens: splash, the transport question, the server
// screen, a new guest, a new character, the first map, and through an exit into the map its
// label names; over plain TCP and over WebSocket with TLS.
#include <gtest/gtest.h>

#include "e2e/support/PlayFixture.h"
#include "net/NetConfig.h"
#include "game/Actions.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "shell/game/GameScr.h"
#include "world/World.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"

namespace kvo::test {
namespace {

class PlayStart : public PlayFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayStart, FreshStartIntoTheWorldAndThroughAnExit) {
  const std::string transport = GetParam();
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m, transport);
  EXPECT_EQ(NetConfig::GiaoThuc(), transport == "WSS" ? GiaoThucMang::WSS : GiaoThucMang::TCP);
  ServerListScreen& servers = m.serverListScreen();
  ASSERT_FALSE(servers.cmd.empty());
  EXPECT_EQ(servers.cmd.front()->caption, "Chơi mới");
  EXPECT_EQ(servers.cmd.back()->caption, "Kết nối: " + transport);

  pressServerButton(m, ServerListScreen::CHOI);
  const int firstMap = createAndEnter(m, "Người Mới");
  EXPECT_EQ(m.world().myChar->cName, "Người Mới");
  EXPECT_FALSE(m.tileMap().mapName.empty());
  // The guest is kept for this server entry.
  EXPECT_FALSE(m.rms().loadRMSString("userAo0").value_or("").empty());

  ASSERT_FALSE(m.tileMap().vGo.size() == 0);
  std::shared_ptr<Waypoint> exit = m.tileMap().vGo.elementAt(0);
  ASSERT_TRUE(exit->popup);
  ASSERT_FALSE(exit->popup->says.empty());
  const std::string target = exit->popup->says.front();
  auto me = m.world().myChar;
  me->cx = (exit->minX + exit->maxX) / 2;
  me->cy = exit->maxY;
  m.actions().useExit(exit, Waypoint::ACTION_GO);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != firstMap && !m.world().isLoadingMap; }))
      << "still in map " << m.tileMap().mapID;
  EXPECT_EQ(m.tileMap().mapName, target);
  EXPECT_TRUE(onScreen(m, "GameScr"));
}

INSTANTIATE_TEST_SUITE_P(Transports, PlayStart, ::testing::Values("TCP", "WSS"));

}  // namespace
}  // namespace kvo::test
