// NPC transports move the character to the map the menu names, through one menu level or
// two, and an entry that leads nowhere closes the menu.
#include <gtest/gtest.h>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

class TravelTest : public ServerTest {};

std::vector<std::string> dialogOptions(const Frame& f, int16_t expectedNpc) {
  auto r = readerOf(f);
  EXPECT_EQ(r.readShort(), expectedNpc);
  r.readUTF();
  std::vector<std::string> options;
  for (int n = r.readSByte(); n > 0; --n) options.push_back(r.readUTF());
  return options;
}

TEST_F(TravelTest, NpcMenusLeadToTheirMaps) {
  startServer();
  const auto& world = formats::WorldData::builtin();
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  const Entered e = createAndEnter(c, "Lữ Khách Già", 0);
  // Home 21 -> village 0, where two NPCs carry travellers: 49 ("0 122 1 49 0") and 67,
  // two levels deep ("0 149 1 67 3 0").
  ASSERT_EQ(e.map.exits.size(), 1u);
  const auto village = goThrough(c, e.map.exits.front());
  ASSERT_EQ(village.mapId, 0);

  c.send(33, [](myWriter& w) { w.writeShort(67); });
  auto options = dialogOptions(c.waitFor(32), 67);
  ASSERT_EQ(options.size(), 5u);  // entries 0-3, then the refusal
  EXPECT_EQ(options.back(), "Từ chối");
  c.send(32, [](myWriter& w) {
    w.writeShort(67);
    w.writeByte(3);
  });
  options = dialogOptions(c.waitFor(32), 67);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0], "Đến " + world.mapName(149));
  c.send(32, [](myWriter& w) {
    w.writeShort(67);
    w.writeByte(0);
  });
  EXPECT_EQ(parseMapEntry(c.waitFor(-24)).mapId, 149);

  // A refused entry closes the menu and moves nobody.
  TestClient d(Wire::Tcp, ports.tcp);
  loginAsGuest(d);
  const Entered f = createAndEnter(d, "Người Ở Lại", 0);
  goThrough(d, f.map.exits.front());
  d.send(33, [](myWriter& w) { w.writeShort(49); });
  options = dialogOptions(d.waitFor(32), 49);
  ASSERT_EQ(options.size(), 2u);
  d.send(32, [](myWriter& w) {
    w.writeShort(49);
    w.writeByte(1);
  });
  d.waitFor(-88);
  d.send(33, [](myWriter& w) { w.writeShort(49); });
  d.waitFor(32);
  d.send(32, [](myWriter& w) {
    w.writeShort(49);
    w.writeByte(0);
  });
  EXPECT_EQ(parseMapEntry(d.waitFor(-24)).mapId, 122);

  // No such NPC here: an information line.
  d.send(33, [](myWriter& w) { w.writeShort(67); });
  d.waitFor(-25);
}

}  // namespace
}  // namespace kvo::test
