// Every NPC link route travel knows (the link table, the shop's way back for each planet,
// the late quest's link) leads where travel expects on the local server, when confirmed as
// travel confirms it: the link's own menu entries, one after the other without waiting, or,
// for the arena, the future and the far planet, the entry whose caption names the place.
#include <gtest/gtest.h>

#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Play.h"
#include "world/formats/WorldData.h"

namespace kvo::server {
namespace {

using namespace messages;
using test::decodeFrame;
using test::parseMapEntry;

struct Link {
  int from, to, npc;
  std::vector<int> entries;
  int gender = 0;
};

std::vector<Link> npcLinks() {
  std::vector<Link> links;
  for (const std::string& line : formats::WorldData::builtin().linkTable()) {
    const auto n = formats::parseTableLine(line);
    links.push_back({n.at(0), n.at(1), n.at(3), std::vector<int>(n.begin() + 4, n.end())});
  }
  for (int gender = 0; gender < 3; ++gender) links.push_back({84, 24 + gender, 10, {0}, gender});
  links.push_back({19, 109, 12, {0}});
  return links;
}

// What travel finds by its caption instead of the link's numbers.
const char* captionOf(int target) {
  if (target == 129) return "võ thuật";
  if (target >= 92 && target <= 103) return "Tương Lai";
  if (target >= 131 && target <= 133) return "Hành tinh Xa";
  return nullptr;
}

TEST(NpcLinks, EveryLinkTravelKnowsLeadsWhereTravelExpects) {
  test::WorldHarness harness{test::testConfig({})};
  World& world = harness.world;
  uint64_t number = 0;
  for (const Link& link : npcLinks()) {
    SCOPED_TRACE(std::to_string(link.from) + " -> " + std::to_string(link.to) + " by NPC " + std::to_string(link.npc) +
                 ", gender " + std::to_string(link.gender));
    auto driver = harness.driver(++number);
    driver->exchangeKeys();
    const auto entered = driver->enterAsNewGuest("Người Đi " + std::to_string(number), link.gender);
    Zone* zone = world.zoneAt(entered.map.mapID, entered.map.zoneID);
    ASSERT_NE(zone, nullptr);
    Player& p = *zone->player(entered.charId);
    world.placeOnMap(p, link.from, 100, static_cast<int16_t>(world.worldData().map(link.from)->groundY()), 0);
    driver->receive();

    const auto npc = static_cast<int16_t>(link.npc);
    driver->send(toServer::OPEN_MENU, ByteArray{static_cast<int8_t>(npc >> 8), static_cast<int8_t>(npc & 0xff)});
    const auto menu = driver->receive();
    const Frame* dialog = nullptr;
    for (const auto& f : menu)
      if (f.command == toClient::NPC_DIALOG) dialog = &f;
    ASSERT_NE(dialog, nullptr) << "the NPC is not on the map";
    std::vector<int> entries = link.entries;
    if (const char* caption = captionOf(link.to)) {
      const auto options = decodeFrame<NpcDialog>(*dialog).options;
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i].find(caption) != std::string::npos) entries = {static_cast<int>(i)};
    }
    for (const int entry : entries)
      driver->send(toServer::CONFIRM_MENU, encode(MenuChoice{static_cast<int16_t>(link.npc), static_cast<int8_t>(entry)}));
    int arrived = -1;
    for (const auto& f : driver->receive())
      if (f.command == toClient::MAP_ENTRY) arrived = parseMapEntry(f).mapID;
    EXPECT_EQ(arrived, link.to);
  }
}

}  // namespace
}  // namespace kvo::server
