// NPC transports move the character to the map the menu names, through one menu level or
// two, and an entry that leads nowhere closes the menu.
#include <gtest/gtest.h>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Play.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

class TravelTest : public ServerTest {};

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

std::vector<std::string> dialogOptions(const Frame& f, int16_t expectedNpc) {
  const auto dialog = decodeFrame<messages::NpcDialog>(f);
  EXPECT_EQ(dialog.npcId, expectedNpc);
  return dialog.options;
}

void openMenu(TestClient& c, int16_t npcId) {
  c.send(toServer::OPEN_MENU, [npcId](myWriter& w) { w.writeShort(npcId); });
}

void choose(TestClient& c, int16_t npcId, int8_t option) {
  c.sendMessage(toServer::CONFIRM_MENU, messages::MenuChoice{npcId, option});
}

TEST_F(TravelTest, NpcMenusLeadToTheirMaps) {
  startServer();
  const auto& world = formats::WorldData::builtin();
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  const Entered e = createAndEnter(c, "Lữ Khách Già", 0);
  // Home 21 -> village 0, where two NPCs carry travellers: 49 ("0 122 1 49 0") and 67,
  // two levels deep ("0 149 1 67 3 0").
  ASSERT_EQ(e.map.info.exits.size(), 1u);
  const auto village = goThrough(c, e.map.info.exits.front());
  ASSERT_EQ(village.mapID, 0);

  openMenu(c, 67);
  auto options = dialogOptions(c.waitFor(toClient::NPC_DIALOG), 67);
  ASSERT_EQ(options.size(), 6u);  // entries 0-3, the fighting mode, then the refusal
  EXPECT_EQ(options[4], "Chế độ chiến đấu");
  EXPECT_EQ(options.back(), "Từ chối");
  choose(c, 67, 3);
  options = dialogOptions(c.waitFor(toClient::NPC_DIALOG), 67);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0], "Đến " + world.mapName(149));
  choose(c, 67, 0);
  EXPECT_EQ(parseMapEntry(c.waitFor(toClient::MAP_ENTRY)).mapID, 149);

  // A refused entry closes the menu and moves nobody.
  TestClient d(Wire::Tcp, ports.tcp);
  loginAsGuest(d);
  const Entered f = createAndEnter(d, "Người Ở Lại", 0);
  goThrough(d, f.map.info.exits.front());
  openMenu(d, 49);
  options = dialogOptions(d.waitFor(toClient::NPC_DIALOG), 49);
  ASSERT_EQ(options.size(), 3u);
  choose(d, 49, 2);
  d.waitFor(toClient::CLOSE_DIALOG);
  openMenu(d, 49);
  d.waitFor(toClient::NPC_DIALOG);
  choose(d, 49, 0);
  EXPECT_EQ(parseMapEntry(d.waitFor(toClient::MAP_ENTRY)).mapID, 122);

  // No such NPC here: an information line.
  openMenu(d, 67);
  d.waitFor(toClient::INFO);
}

}  // namespace
}  // namespace kvo::test
