// Capsules without sockets: using one offers its destinations, a pick takes the character
// there (a normal capsule is spent, the special one kept), the next list offers the way back,
// and picks that answer no list or name no entry move nobody.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Items.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

using namespace messages;
using test::decodeFrame;
using test::parseMapEntry;

constexpr int16_t NORMAL = 193, SPECIAL = 194;

// The result points into the vector passed in, so it is valid only as long as that vector lives. A
// temporary, as in firstOf(pick(1), ...), lasts to the end of the full expression that reads it.
const Frame* firstOf(const std::vector<Frame>& frames, int8_t command) {
  for (const auto& f : frames)
    if (f.command == command) return &f;
  return nullptr;
}

std::vector<std::string> names(const MapTransportList& list) {
  std::vector<std::string> out;
  for (const auto& e : list.entries) out.push_back(e.mapName);
  return out;
}

// Each test gets its own world and one connection whose new guest already carries capsules. The
// helpers send one request and return what came back for it, so a test reads as use, list, pick.
class CapsuleTest : public ::testing::Test {
 protected:
  // Two normal capsules, so that after one is spent slotOf still finds the stack and its quantity
  // can be read as 1.
  static ServerConfig withCapsules() {
    ServerConfig config = test::testConfig({});
    config.startingItems = {{NORMAL, 2}, {SPECIAL, 1}};
    return config;
  }
  // Keys come first, since the entry goes through scrambled frames. The last receive drains what
  // the entry left queued, so the first use or pick returns only later output.
  void SetUp() override {
    link = harness.driver(1);
    link->exchangeKeys();
    entered = link->enterAsNewGuest("Người Du Hành");
    link->receive();
  }
  CharacterPlay& play() { return harness.backend.store().character(entered.charId)->play; }
  // Gives -1 when the bag holds none; the tests that index the bag with the result need the item
  // to be present.
  int slotOf(int16_t templateId) {
    const auto& bag = play().bag;
    const auto found = std::find_if(bag.begin(), bag.end(), [&](const BagItem& b) { return b.templateId == templateId; });
    return found == bag.end() ? -1 : static_cast<int>(found - bag.begin());
  }
  std::vector<Frame> use(int16_t templateId) {
    link->send(toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, static_cast<int8_t>(slotOf(templateId)), -1}));
    return link->receive();
  }
  std::vector<Frame> pick(int index) {
    link->send(toServer::MAP_SELECT, ByteArray{static_cast<int8_t>(index)});
    return link->receive();
  }
  // Throws instead of asserting, because a fatal gtest assertion cannot be used in a function that
  // returns a value.
  MapTransportList listIn(const std::vector<Frame>& frames) {
    const Frame* f = firstOf(frames, toClient::MAP_TRANSPORT_LIST);
    if (!f) throw std::runtime_error("no transport list");
    return decodeFrame<MapTransportList>(*f);
  }

  // Declared before link, so that link is destroyed first, while the world it talks to still
  // exists.
  test::WorldHarness harness{withCapsules()};
  std::unique_ptr<test::LinkDriver> link;
  test::Entered entered;
};

TEST_F(CapsuleTest, APickTakesTheCharacterThereAndTheNextListOffersTheWayBack) {
  const auto& world = harness.world.worldData();
  ASSERT_EQ(entered.map.mapID, 21) << "a new character of the first planet starts at home";
  const auto first = listIn(use(NORMAL));
  EXPECT_EQ(names(first), (std::vector<std::string>{"Trạm tàu vũ trụ", world.mapName(0), world.mapName(7),
                                                     world.mapName(14)}))
      << "no home entry at home, and no way back before a first journey";

  // Entry 0 is the station in front of the three planets' maps; it leads to map 24.
  const auto frames = pick(0);
  const Frame* entry = firstOf(frames, toClient::MAP_ENTRY);
  ASSERT_NE(entry, nullptr);
  const auto arrived = parseMapEntry(*entry);
  EXPECT_EQ(arrived.mapID, 24);
  EXPECT_EQ(world.map(24)->exitAt(arrived.info.cx, arrived.info.cy, 24), nullptr) << "the arrival stands in no exit";
  EXPECT_EQ(play().bag[static_cast<size_t>(slotOf(NORMAL))].quantity, 1) << "a normal capsule is spent";

  // Away from home the list grows from four entries to five: home is at 0 and the way back at 1,
  // which is why pick(1) below must land on map 21.
  const auto second = listIn(use(SPECIAL));
  EXPECT_EQ(names(second), (std::vector<std::string>{"Về nhà", "Về chỗ cũ: " + world.mapName(21), world.mapName(0),
                                                      world.mapName(7), world.mapName(14)}));
  ASSERT_EQ(parseMapEntry(*firstOf(pick(1), toClient::MAP_ENTRY)).mapID, 21);
  EXPECT_EQ(play().bag[static_cast<size_t>(slotOf(SPECIAL))].quantity, 1) << "the special capsule is kept";
}

TEST_F(CapsuleTest, PicksThatAnswerNoListOrNameNoEntryMoveNobody) {
  EXPECT_TRUE(pick(0).empty()) << "no capsule was used";
  use(NORMAL);
  // The list at home has entries 0 to 3, so 4 is the first index past its end, and -1 lies just
  // below its start.
  for (const int bad : {-1, 4, 100}) {
    SCOPED_TRACE(bad);
    const auto frames = pick(bad);
    EXPECT_EQ(firstOf(frames, toClient::MAP_ENTRY), nullptr);
    // Opens a fresh list for the next round, and after the last round for the valid pick below.
    // That makes four uses with two capsules in the bag, which fits a stack that is spent by the
    // pick and not by the use.
    use(NORMAL);
  }
  // The list is answered once: a second pick of it moves nobody.
  ASSERT_NE(firstOf(pick(0), toClient::MAP_ENTRY), nullptr);
  EXPECT_EQ(firstOf(pick(0), toClient::MAP_ENTRY), nullptr);
}

}  // namespace
}  // namespace kvo::server
