// Crystallizing without sockets: the crystal smith's menu opens the panel, a combine request
// gets the offer of the next star, its confirmation takes the gold and (by the chance the
// config forces) gives the star as option 107 of the item, up to the most stars, where the
// smith says "tối đa"; what cannot be crystallized or paid for changes nothing. Gold bars
// sell for gold.
#include <gtest/gtest.h>

#include "CrystalRoutes.h"
#include "server/client/FightFixture.h"
#include "wire/messages/Items.h"
#include "wire/messages/ServerDefined.h"
#include "world/formats/FightRules.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

using namespace messages;

constexpr int ISLAND = 5, SMITH = 21;
constexpr int16_t SHIRT = 0, BAR = 457;
// The new character's bag: the three usual restoratives, then the extras below.
constexpr int SHIRT_SLOT = 3, BAR_SLOT = 4;

// Each helper sends one request and receives right away, so the frames it returns are the answer
// to that request and nothing older.
class CrystalTest : public FightFixture {
 public:
  // Static because it runs while the base class is still being built, before any member of this
  // class exists.
  static server::ServerConfig config(int chance) {
    server::ServerConfig c = fightConfig();
    // Two bars, so that one sale can leave a bar behind and a later one can empty the slot.
    c.startingItems = {{SHIRT, 1}, {BAR, 2}};
    c.crystalChancePercent = chance;
    return c;
  }
  // The base is built first, then smith enters through its member initializer, and only then does
  // this body move the character to the island.
  explicit CrystalTest(int chance = 100) : FightFixture(config(chance)) {
    putOnMap(smith, ISLAND, 200);
    // Drops the frames of entering and changing map, which would otherwise be mixed into the first
    // helper's answer.
    smith.link->receive();
  }

  std::vector<Frame> openMenu() {
    myWriter w;
    w.writeShort(SMITH);
    smith.link->send(cmd::toServer::OPEN_MENU, *w.getData());
    return smith.link->receive();
  }
  // The same message picks a menu entry and accepts an offer; what it means depends on the dialog
  // shown last. Choices count from 0, so 0 is the first entry and 1 the second.
  std::vector<Frame> confirm(int8_t select) {
    smith.link->send(cmd::toServer::CONFIRM_MENU, encode(MenuChoice{SMITH, select}));
    return smith.link->receive();
  }
  std::vector<Frame> combine(int slot) {
    // The bag slot is the last byte and is signed, so -1 goes out as it is and 100 still fits.
    smith.link->send(cmd::toServer::COMBINE, ByteArray{1, 1, static_cast<int8_t>(slot)});
    return smith.link->receive();
  }
  static NpcDialog dialogIn(const std::vector<Frame>& frames) {
    return decodeFrame<NpcDialog>(firstOf(frames, cmd::toClient::NPC_DIALOG));
  }
  // The stars the bag message gives the shirt (option 107), -1 when it has none.
  static int starsIn(const std::vector<Frame>& frames) {
    // Reads the stars from what the client is sent, not from the server's own bag, so a star that
    // is stored but not told would show here.
    const auto bag = decodeFrame<BagUpdate>(firstOf(frames, cmd::toClient::BAG));
    for (const auto& o : bag.items.at(SHIRT_SLOT).options)
      if (o.templateId == formats::STARS_OPTION) return o.param;
    return -1;
  }
  // Gives the live server state: gold set through it takes effect at once, without a frame to the
  // client.
  server::CharacterPlay& me() { return play(smith); }

  Someone smith = enter("Người Khảm Sao");
};

TEST_F(CrystalTest, TheSmithsFirstEntryOpensTheCrystallizingPanel) {
  const auto menu = dialogIn(openMenu());
  EXPECT_EQ(menu.npcId, SMITH);
  EXPECT_EQ(menu.options, (std::vector<std::string>{"Pha lê hóa trang bị", "Từ chối"}));
  const auto panel = decodeFrame<Combination>(firstOf(confirm(0), cmd::toClient::COMBINATION));
  EXPECT_EQ(panel.action, Combination::OPEN);
}

TEST_F(CrystalTest, EachConfirmedOfferAddsAStarForItsPriceUpToTheMost) {
  // Enough for all seven attempts: 28'500'000'000 is spent and 31'500'000'001 remains. Both
  // amounts are beyond 32 bits.
  me().gold = 60'000'000'001;
  int64_t paid = 0;
  for (int star = 1; star <= server::BagItem::MAX_STARS; ++star) {
    const auto offer = dialogIn(combine(SHIRT_SLOT));
    EXPECT_NE(offer.text.find("lên " + std::to_string(star) + " sao"), std::string::npos) << offer.text;
    // Read after the offer has arrived, so the difference below is what the confirmation took.
    const int64_t before = me().gold;
    const auto frames = confirm(0);
    EXPECT_EQ(starsIn(frames), star);
    EXPECT_GT(before, me().gold);
    paid += before - me().gold;
  }
  // Inside the loop a price only has to be above zero; this sum pins the amounts. The first price
  // is 500'000'000, as the failed attempt below shows.
  EXPECT_EQ(paid, 28'500'000'000) << "the seven prices";
  EXPECT_EQ(me().bag[SHIRT_SLOT].stars, server::BagItem::MAX_STARS);

  const auto most = dialogIn(combine(SHIRT_SLOT));
  EXPECT_NE(most.text.find("tối đa"), std::string::npos) << most.text;
  const int64_t gold = me().gold;
  // The smith still answers with a dialog at the most stars, but confirming that dialog must send
  // no bag and take no gold.
  EXPECT_EQ(countOf(confirm(0), cmd::toClient::BAG), 0u) << "the line at the most is no offer";
  EXPECT_EQ(me().gold, gold);
}

TEST_F(CrystalTest, WhatCannotBeCrystallizedOrPaidForChangesNothing) {
  // Far below the first price of 500'000'000. The offer is still made; the lack of gold is told
  // only on confirming.
  me().gold = 100;
  dialogIn(combine(SHIRT_SLOT));
  EXPECT_EQ(textsOf(confirm(0), cmd::toClient::INFO), std::vector<std::string>{"Bạn không đủ vàng để pha lê hóa"});
  EXPECT_EQ(me().bag[SHIRT_SLOT].stars, 0);
  EXPECT_EQ(me().gold, 100);

  me().gold = 60'000'000'001;
  // An item of the wrong kind is answered with a dialog, while the empty or absent slots below get
  // no answer at all.
  EXPECT_NE(dialogIn(combine(BAR_SLOT)).text.find("không thể pha lê hóa"), std::string::npos);
  EXPECT_TRUE(confirm(0).empty()) << "nothing offered, nothing to confirm";
  for (int slot : {-1, 19, 20, 100}) EXPECT_TRUE(combine(slot).empty()) << slot;  // empty or no slot
  // An offer refused, or one left open before the next request, is gone.
  dialogIn(combine(SHIRT_SLOT));
  // Choosing 1 refuses the offer, so the 0 sent next finds nothing left to accept.
  EXPECT_TRUE(confirm(1).empty());
  EXPECT_TRUE(confirm(0).empty());

  putOnMap(smith, 0, 300);
  // Takes the frames of the map change away, so that the empty answer below speaks for the combine
  // request alone.
  smith.link->receive();
  EXPECT_TRUE(combine(SHIRT_SLOT).empty()) << "no smith on this map";
  EXPECT_EQ(me().bag[SHIRT_SLOT].stars, 0);
  // Same amount as was set before the bar was tried: none of the refusals since then took gold.
  EXPECT_EQ(me().gold, 60'000'000'001);
}

// TEST_F builds its fixture without arguments, so another chance needs a class of its own.
class CrystalFailTest : public CrystalTest {
 public:
  CrystalFailTest() : CrystalTest(0) {}
};

TEST_F(CrystalFailTest, AFailedAttemptCostsItsPriceAndGivesNoStar) {
  me().gold = 60'000'000'001;
  dialogIn(combine(SHIRT_SLOT));
  const auto frames = confirm(0);
  // A failure still sends the bag, and the shirt has no star option in it at all, not one with the
  // value 0.
  EXPECT_EQ(starsIn(frames), -1);
  EXPECT_EQ(textsOf(frames, cmd::toClient::INFO), std::vector<std::string>{"Pha lê hóa thất bại"});
  // One price of 500'000'000 is gone: 60'000'000'001 - 500'000'000.
  EXPECT_EQ(me().gold, 59'500'000'001);
}

TEST_F(CrystalTest, AGoldBarSellsForGoldUntilTheGoldIsFull) {
  auto use = [&] {
    smith.link->send(cmd::toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, BAR_SLOT, -1}));
    return smith.link->receive();
  };
  me().gold = 9'000'000'000;
  const auto frames = use();
  // One bar brings 5'000'000'000: 9'000'000'000 becomes 14'000'000'000, and the stack goes from 2
  // to 1.
  EXPECT_EQ(me().gold, 14'000'000'000);
  EXPECT_EQ(me().bag[BAR_SLOT].quantity, 1);
  myReader money(firstOf(frames, cmd::toClient::MONEY).payload);
  EXPECT_EQ(money.readLong(), 14'000'000'000);

  // Leaves room for 1 gold only. The sale is refused as a whole instead of filling up to the
  // limit, so the bar stays.
  me().gold = server::CharacterPlay::MAX_GOLD - 1;
  EXPECT_EQ(textsOf(use(), cmd::toClient::INFO), std::vector<std::string>{"Vàng đã đầy, không bán thêm được"});
  EXPECT_EQ(me().bag[BAR_SLOT].quantity, 1);
  me().gold = 0;
  use();
  EXPECT_TRUE(me().bag[BAR_SLOT].empty()) << "the last bar is gone";
}

TEST(CrystalStarOption, AnOptionMayNameALaterIdAndTheIdsSkippedAreUnused) {
  auto doc = nlohmann::json::parse(formats::embeddedGameDataJson());
  const auto content = formats::GameContent::parse(doc.dump());
  // The list is indexed by option id, so with 107 as the highest id it has 108 entries, the
  // skipped ids included.
  ASSERT_EQ(content.itemOptions.size(), formats::STARS_OPTION + 1u);
  EXPECT_EQ(content.itemOptions[formats::STARS_OPTION].name, "Pha lê hóa # sao");
  EXPECT_EQ(content.itemOptions[formats::STARS_OPTION - 1].name, "#") << "an unused id shows its value alone";
  // Two ids with two faults: 107 is already in the list, and 256 is one more than a byte holds.
  // The int{} gives both list elements the same type, which the loop needs.
  for (int id : {int{formats::STARS_OPTION}, 256}) {
    SCOPED_TRACE(id);
    // A new copy for each id, so that 256 is refused for itself and not for the duplicate added
    // before it.
    auto bad = doc;
    bad["itemOptions"].push_back({{"id", id}, {"name", "Trùng"}, {"type", 0}});
    EXPECT_THROW(formats::GameContent::parse(bad.dump()), formats::FormatError) << "an id taken or past a byte";
  }
}

}  // namespace
}  // namespace kvo::test
