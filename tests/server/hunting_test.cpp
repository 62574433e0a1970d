// What the server gives a player who hunts on its own: timed items with their effects kept
// with the character, NPC shops with a special currency and the alerts that end a bulk
// purchase, and bosses that appear on timers, are announced to everyone, fight back, drop for
// the one who beat them and come back.
#include <gtest/gtest.h>

#include "Bosses.h"
#include "CharacterPlay.h"
#include "TimedItems.h"
#include "server/client/FightFixture.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/Items.h"
#include "wire/messages/Shop.h"
#include "world/formats/FightRules.h"

namespace kvo::server {
namespace {

using namespace messages;
using test::countOf;
using test::firstOf;
using test::infoLines;
using test::textsOf;

constexpr int16_t STRENGTH_CHARM = 15, BIG_POTION = 17, HP_POTION = 8, FURY_CHARM = 16;
constexpr int SHOP_VILLAGE = 0, SHOP_NPC = 3;

// The item list is indexed by template id, so the id serves directly as the position.
const formats::ItemTemplate& item(int16_t id) { return formats::GameContent::builtin().items[static_cast<size_t>(id)]; }

// ---- timed items --------------------------------------------------------------------------

class TimedItemTest : public test::FightFixture {
 public:
  // Puts the item into the bag's last slot and returns that slot.
  int8_t give(const Someone& s, int16_t templateId, int32_t quantity) {
    // Writes straight into the server's bag: whatever was in the last slot is replaced, and the
    // client is not told.
    auto& bag = play(s).bag;
    bag.back() = BagItem{templateId, quantity};
    return static_cast<int8_t>(bag.size() - 1);
  }
  // Only sends; the answer stays in the link until the test receives it.
  void use(Someone& s, int8_t type, int8_t index) { s.link->send(toServer::USE_ITEM, encode(UseItem{type, UseItem::FROM_BAG, index, -1})); }
  // Collects the item time messages in their order. An empty result means none came, which the
  // tests use to show that a use was refused or an effect is still running.
  std::vector<ItemTime> timesOf(const std::vector<Frame>& frames) {
    std::vector<ItemTime> out;
    for (const auto& f : frames)
      if (f.command == toClient::ITEM_TIME) out.push_back(test::decodeFrame<ItemTime>(f));
    return out;
  }
};

// Follows one charm through its whole life: the first use starts it, the second is refused while
// it runs, the effect ends after 60 seconds, and the third use starts it again.
TEST_F(TimedItemTest, AnEffectStartsRunsOutAndIsRefusedWhileItRuns) {
  auto a = enter("Người Dùng Bùa");
  // Two charms are enough for three uses, because the refused one in the middle spends nothing.
  const int8_t slot = give(a, STRENGTH_CHARM, 2);
  a.link->receive();
  // The damage without any effect, taken before the first use as the base for the comparisons
  // below.
  const int64_t plainDamage = combat::statsOf(*store().character(a.id())).damage;

  use(a, 0, slot);
  auto frames = a.link->receive();
  const int16_t icon = item(STRENGTH_CHARM).iconID;
  ASSERT_EQ(timesOf(frames), (std::vector<ItemTime>{{icon, 60}})) << "the effect carries the template's icon";
  EXPECT_EQ(play(a).bag[static_cast<size_t>(slot)].quantity, 1);
  // The charm adds 20 percent, counted in whole numbers: a damage of 25 would become 25 * 120 /
  // 100 = 30.
  EXPECT_EQ(combat::statsOf(*store().character(a.id())).damage, plainDamage * 120 / 100);

  use(a, 0, slot);
  frames = a.link->receive();
  EXPECT_TRUE(timesOf(frames).empty()) << "used again while running";
  EXPECT_EQ(play(a).bag[static_cast<size_t>(slot)].quantity, 1) << "a refused use spends nothing";
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{item(STRENGTH_CHARM).name + " vẫn còn hiệu lực"});

  // Stops one second short of the 60, so together with the next step it pins the end to the full
  // minute, neither earlier nor later.
  advance(59'000);
  EXPECT_TRUE(timesOf(a.link->receive()).empty()) << "ended before its time";
  advance(1'000);
  // The end is told with the same message as the start: the same icon with 0 seconds left.
  EXPECT_EQ(timesOf(a.link->receive()), (std::vector<ItemTime>{{icon, 0}}));
  EXPECT_EQ(combat::statsOf(*store().character(a.id())).damage, plainDamage);
  use(a, 0, slot);
  EXPECT_EQ(timesOf(a.link->receive()).size(), 1u) << "usable again once it ended";
}

TEST_F(TimedItemTest, TheHubsHotkeyItemsHaveTheirEffects) {
  // The training charm (hotkey t) and the fusion earrings (hotkey f, found by their name).
  const struct {
    int16_t templateId;
    int16_t seconds;
    int64_t damagePercent;
  } cases[] = {{521, 600, 110}, {522, 300, 130}};
  for (const auto& c : cases) {
    // A new character for each item, so the bonus of the first case is not part of the plain
    // damage of the second.
    auto a = enter("Người Thử " + std::to_string(c.templateId));
    const int8_t slot = give(a, c.templateId, 1);
    a.link->receive();
    const int64_t plainDamage = combat::statsOf(*store().character(a.id())).damage;
    use(a, 0, slot);
    EXPECT_EQ(timesOf(a.link->receive()), (std::vector<ItemTime>{{item(c.templateId).iconID, c.seconds}})) << c.templateId;
    EXPECT_EQ(combat::statsOf(*store().character(a.id())).damage, plainDamage * c.damagePercent / 100) << c.templateId;
  }
  EXPECT_NE(item(522).name.find("Bông tai"), std::string::npos) << "the hub finds the earrings by this name";
}

TEST_F(TimedItemTest, EffectsStayWithTheCharacterAndAreToldAgainOnEntry) {
  auto a = enter("Người Nhớ Bùa");
  // Copied while the first session is alive; the guest name and the character id are what the
  // second link needs to get back in.
  const std::string guest = a.entered.guest;
  use(a, 0, give(a, FURY_CHARM, 1));
  advance(10'000);
  // The effect is kept as the time that remains: 10 seconds have passed and 20 are left, so the
  // charm started with 30.
  EXPECT_EQ(play(a).effects, (std::vector<TimedEffect>{{item(FURY_CHARM).iconID, 20, 50}}));

  // Ends the session from the server's side. The character then comes back over a new link, which
  // has to exchange its own keys first.
  world.kick(playerOf(a), "test");
  auto again = harness.driver(++links);
  again->exchangeKeys();
  const auto entered = again->enterAgain(guest, a.id());
  // The clock was not moved between the kick and the return, so the same 20 seconds are told
  // again.
  EXPECT_EQ(timesOf(entered.frames), (std::vector<ItemTime>{{item(FURY_CHARM).iconID, 20}}));

  // What is stored reads back the same, and a bad effect list is refused by name.
  const auto& kept = play(a);
  // Compares the whole play state, so a field that gets lost or changed on the way through JSON
  // fails here, as long as the comparison covers it.
  EXPECT_EQ(playFromJson(playToJson(kept)), kept);
  // The three faults are a middle value of 0, an entry with two values instead of three, and a
  // number where the list should be.
  for (const char* bad : {R"({"effects": [[130, 0, 20]]})", R"({"effects": [[130, 20]]})", R"({"effects": 3})"})
    EXPECT_THROW(playFromJson(nlohmann::json::parse(bad)), std::runtime_error) << bad;
}

// ---- shops --------------------------------------------------------------------------------

class ShopTest : public test::FightFixture {
 public:
  // Opens the NPC's menu and chooses the entry with that caption; what came back.
  std::vector<Frame> choose(Someone& s, const std::string& caption) {
    // Drops older frames, so the first dialog found below is the one this request opened.
    s.link->receive();
    myWriter w;
    w.writeShort(SHOP_NPC);
    s.link->send(toServer::OPEN_MENU, w.getData().value_or(ByteArray{}));
    const auto menu = test::decodeFrame<NpcDialog>(firstOf(s.link->receive(), toClient::NPC_DIALOG));
    // Looks the entry up by its caption, so the order of the menu may change without breaking the
    // tests.
    const auto at = std::find(menu.options.begin(), menu.options.end(), caption);
    // Throws because ASSERT macros work only in functions that return nothing; the exception fails
    // the running test.
    if (at == menu.options.end()) throw std::runtime_error("no menu entry " + caption);
    s.link->send(toServer::CONFIRM_MENU, encode(MenuChoice{SHOP_NPC, static_cast<int8_t>(at - menu.options.begin())}));
    return s.link->receive();
  }
  // Leaves the frames of entering and moving in the link; choose drops them before it opens the
  // menu.
  Someone atTheShop(const std::string& name) {
    auto s = enter(name);
    putOnMap(s, SHOP_VILLAGE, 200);
    return s;
  }
  void buy(Someone& s, int8_t type, int16_t templateId, int16_t quantity) {
    s.link->send(toServer::BUY_ITEM, encode(BuyRequest{type, templateId, quantity}));
  }
  // Adds up all slots, as the same item may lie in more than one of them.
  int32_t countIn(const Someone& s, int16_t templateId) {
    int32_t n = 0;
    for (const auto& slot : play(s).bag)
      if (!slot.empty() && slot.templateId == templateId) n += slot.quantity;
    return n;
  }
};

TEST_F(ShopTest, TheNpcMenuOpensItsShopsAndTheSpecialOneOffersItsCurrency) {
  auto a = atTheShop("Người Đi Chợ");
  const auto money = test::decodeFrame<ShopPanel>(firstOf(choose(a, "Cửa hàng"), toClient::SHOP));
  EXPECT_EQ(money.type, ShopPanel::MONEY);
  ASSERT_EQ(money.tabs.size(), 1u);
  EXPECT_EQ(money.tabs[0].name, "Thuốc\nvà bùa");
  EXPECT_EQ(money.tabs[0].items.front().templateId, HP_POTION);
  // The price of 30 gold is what the purchase cases below count with.
  EXPECT_EQ(money.tabs[0].items.front().buyCoin, 30);

  const auto special = test::decodeFrame<ShopPanel>(firstOf(choose(a, "Đổi đồ đặc biệt"), toClient::SHOP));
  EXPECT_EQ(special.type, ShopPanel::SPECIAL);
  const auto& potion = special.tabs.at(0).items.at(0);
  EXPECT_EQ(potion.templateId, BIG_POTION);
  // The special shop names its currency by an icon. Here it is the icon of item 9, and a purchase
  // with it is taken from the character's gold.
  EXPECT_EQ(potion.iconSpec, item(9).iconID) << "paid in gold";
  EXPECT_EQ(potion.buySpec, 20);
}

// Each request against the open shops, from a new character's purse (1000 gold, 10 gems).
TEST_F(ShopTest, WhatABuyRequestGetsAndWhatItCosts) {
  // The amounts follow from the prices: three potions at 30 leave 1000 - 90 = 910 gold, and one
  // fury charm at 2 gems leaves 8. Six of them would need 12 gems, more than the 10 in the purse.
  // Quantity 0 counts as one, so a strength charm costs 200 and leaves 800.
  struct Case {
    const char* what;
    const char* shop;  // nullptr: no shop open
    int8_t type;
    int16_t item, quantity;
    int32_t got;
    int64_t goldAfter;
    int32_t gemsAfter;
    const char* alert;  // nullptr: none
  } cases[] = {
      {"gold price, quantity", "Cửa hàng", BuyRequest::GOLD, HP_POTION, 3, 3, 910, 10, nullptr},
      {"gems price", "Cửa hàng", BuyRequest::GEMS, FURY_CHARM, 1, 1, 1000, 8, nullptr},
      {"quantity 0 buys one", "Cửa hàng", BuyRequest::GOLD, STRENGTH_CHARM, 0, 1, 800, 10, nullptr},
      {"absurd quantity is capped", "Cửa hàng", BuyRequest::GOLD, HP_POTION, 30000, 0, 1000, 10, "Bạn không đủ vàng để mua"},
      {"not priced in gems", "Cửa hàng", BuyRequest::GEMS, HP_POTION, 1, 0, 1000, 10, nullptr},
      {"gems short", "Cửa hàng", BuyRequest::GEMS, FURY_CHARM, 6, 0, 1000, 10, "Bạn không đủ ngọc để mua"},
      {"not in this shop", "Cửa hàng", BuyRequest::GOLD, BIG_POTION, 1, 0, 1000, 10, nullptr},
      {"no shop open", nullptr, BuyRequest::GOLD, HP_POTION, 1, 0, 1000, 10, nullptr},
      {"special, as bulk buying asks", "Đổi đồ đặc biệt", BuyRequest::SPECIAL, BIG_POTION, 0, 1, 980, 10, nullptr},
      {"special asked as gold", "Đổi đồ đặc biệt", BuyRequest::GOLD, BIG_POTION, 0, 0, 1000, 10, nullptr},
      {"special currency short", "Đổi đồ đặc biệt", BuyRequest::SPECIAL, FURY_CHARM, 0, 0, 1000, 10,
       "Bạn không đủ Đá sao băng để mua"},
  };
  for (const auto& c : cases) {
    // A new character for each case, so every row starts from the same full purse and no open
    // shop.
    auto a = atTheShop(std::string("Khách ") + std::to_string(links + 1));
    if (c.shop) choose(a, c.shop);
    // The bag is not empty at the start and may already hold the item, so only the increase is
    // compared with the row.
    const int32_t before = countIn(a, c.item);
    buy(a, c.type, c.item, c.quantity);
    const auto frames = a.link->receive();
    EXPECT_EQ(countIn(a, c.item) - before, c.got) << c.what;
    EXPECT_EQ(play(a).gold, c.goldAfter) << c.what;
    EXPECT_EQ(play(a).gems, c.gemsAfter) << c.what;
    const auto alerts = textsOf(frames, toClient::ALERT);
    // A row without an alert must get none at all: a wrong currency, an item of another shop or a
    // closed shop is refused silently, and only a lack of money or currency is told.
    EXPECT_EQ(alerts, c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{}) << c.what;
    // The new balance is sent once after a purchase and not at all after a refusal.
    EXPECT_EQ(countOf(frames, toClient::MONEY), c.got > 0 ? 1u : 0u) << c.what;
  }
}

TEST_F(ShopTest, BulkBuyingFillsTheBagAndThenHearsItIsFull) {
  auto a = atTheShop("Người Mua Sỉ");
  choose(a, "Đổi đồ đặc biệt");
  std::vector<std::string> alerts;
  int bought = 0;
  // The limit of 20 ends the loop even if the bag were never reported full. The gold cannot run
  // out first: 20 purchases at 20 cost 400 of the 1000.
  for (int i = 0; i < 20 && alerts.empty(); ++i) {
    buy(a, BuyRequest::SPECIAL, BIG_POTION, 0);
    const auto frames = a.link->receive();
    alerts = textsOf(frames, toClient::ALERT);
    if (alerts.empty()) ++bought;
  }
  const size_t empty = 0;  // a big potion takes a slot of its own
  // 17 potions and the three starting items fill 20 slots, so the 18th request is the one that
  // gets the alert.
  EXPECT_EQ(bought, 17) << "three slots hold the starting restoratives";
  EXPECT_EQ(std::count_if(play(a).bag.begin(), play(a).bag.end(), [](const BagItem& s) { return s.empty(); }), empty);
  ASSERT_EQ(alerts, std::vector<std::string>{"Hành trang không đủ chỗ trống"});
  // 17 * 20 = 340 gold was spent, so 660 remains.
  EXPECT_EQ(play(a).gold, 1000 - 17 * 20) << "the refused purchase cost nothing";
}

TEST_F(ShopTest, LeavingTheMapClosesTheShop) {
  auto a = atTheShop("Người Rời Chợ");
  choose(a, "Cửa hàng");
  // The shop was opened on the other map and is not opened again here, so the request below must
  // find no open shop.
  putOnMap(a, 1, 200);
  buy(a, BuyRequest::GOLD, HP_POTION, 1);
  a.link->receive();
  EXPECT_EQ(play(a).gold, 1000);
}

// ---- bosses -------------------------------------------------------------------------------

class BossTest : public test::FightFixture {
 public:
  // Static because its result goes to the base constructor. The first bosses come after one second
  // and a beaten one returns after 20, which the steps of the clock below rely on.
  static ServerConfig bossConfig() {
    ServerConfig config = fightConfig();
    config.bossFirstMs = 1'000;
    config.bossRespawnMs = 20'000;
    return config;
  }
  BossTest() : FightFixture(bossConfig()) {}
  const formats::BossKind& first() { return world.content().bosses.front(); }
  // Takes a position in the boss's list of maps, not a map id; the zone number is the same on each
  // of them.
  Zone& bossZone(int mapIndex = 0) { return world.openZone(first().maps.at(static_cast<size_t>(mapIndex)), first().zone); }
  // Throws when no boss is in the zone, so call it only after the clock has passed the first
  // appearance, and not once the beaten boss has been cleared away.
  Boss& boss() { return bossZone().bosses().at(0); }
  // Builds the notice expected for the map at this position in the boss's list.
  std::string appears(int mapIndex) {
    const auto& map = *world.worldData().map(first().maps.at(static_cast<size_t>(mapIndex)));
    return "BOSS: " + first().name + " vừa xuất hiện tại " + map.name + " khu vực " + std::to_string(first().zone);
  }
};

TEST_F(BossTest, ABossIsAnnouncedToEveryoneAndSeenInItsZone) {
  auto far = enter("Người Ở Xa");
  auto hunter = enter("Thợ Săn Boss");
  // The hunter waits in the boss's own zone and sees it enter, while the other player stays where
  // they started and can only hear the notice.
  putOnMap(hunter, first().maps[0], 100, first().zone);
  far.link->receive();
  hunter.link->receive();
  advance(1'000);
  const auto notices = textsOf(far.link->receive(), toClient::VIP_CHAT);
  // All bosses appear at the same moment, each with a notice of its own, and the first boss of the
  // content is announced first.
  ASSERT_EQ(notices.size(), world.content().bosses.size()) << "everyone in the world hears of every boss";
  EXPECT_EQ(notices.front(), appears(0));

  const auto frames = hunter.link->receive();
  // A boss comes in with the same message as a character, with an id below zero. LongWidth::Eight
  // sets the width in which the message's long values are read.
  const auto seen = test::decodeFrame<CharacterEnter>(firstOf(frames, toClient::CHAR_ENTER), LongWidth::Eight);
  EXPECT_EQ(seen.charId, BossKeeper::idOf(0));
  EXPECT_LT(seen.charId, 0);
  EXPECT_EQ(seen.record.cTypePk, formats::PK_TUDO);
  EXPECT_EQ(seen.record.cName, first().name);
  EXPECT_EQ(seen.record.cHPFull, first().hp);

  // Someone arriving later sees it as it stands.
  auto late = enter("Người Đến Sau");
  putOnMap(late, first().maps[0], 100, first().zone);
  const auto arrived = late.link->receive();
  // The hunter stands in this zone too, so the search goes by the boss's id instead of taking the
  // first one who enters.
  EXPECT_TRUE(std::any_of(arrived.begin(), arrived.end(), [](const Frame& f) {
    return f.command == toClient::CHAR_ENTER &&
           test::decodeFrame<CharacterEnter>(f, LongWidth::Eight).charId == BossKeeper::idOf(0);
  }));
}

TEST_F(BossTest, ItFightsBackIsBeatenDropsForItsVictorAndComesBackElsewhere) {
  auto hunter = enter("Người Diệt Boss");
  // The boss has to exist before the next line can read its position.
  advance(1'000);
  putOnMap(hunter, first().maps[0], boss().x + 30, first().zone);
  hunter.link->receive();
  const int64_t hpBefore = play(hunter).hp;

  attackChar(hunter, boss().id);
  auto frames = hunter.link->receive();
  const auto hit = test::decodeFrame<CharInjured>(firstOf(frames, toClient::CHAR_INJURED), LongWidth::Eight);
  EXPECT_EQ(hit.charId, boss().id);
  // The HP sent to the client must be what the server holds after the hit.
  EXPECT_EQ(hit.hp, boss().hp);
  EXPECT_LT(boss().hp, first().hp);

  // Waits one full attack interval, in which the boss has to strike the hunter beside it.
  advance(BossKeeper::ATTACK_EVERY_MS);
  EXPECT_LT(play(hunter).hp, hpBefore) << "it hits back";
  EXPECT_GT(countOf(hunter.link->receive(), toClient::SKILL_ON_CHARS), 0u);

  // Prepares the last blow: with 1 HP left, the next hit that lands kills the boss.
  boss().hp = 1;
  // Forgets when the skills were last used, so the second attack does not depend on how much time
  // has passed since the first.
  playerOf(hunter).fight.lastUse.clear();
  // Makes up for the damage the boss has just done, so the hunter goes into the last exchange with
  // plenty of HP.
  play(hunter).hp = 1000;
  // Comes in after the first appearance and has its link emptied, so the only notices it receives
  // are those of the defeat and the return.
  auto other = enter("Người Nghe Tin");
  other.link->receive();
  attackChar(hunter, boss().id);
  frames = hunter.link->receive();
  ASSERT_EQ(countOf(frames, toClient::CHAR_DIE), 1u);
  // Each entry in the boss's drop list is placed on the ground, and the loop below checks that all
  // of them belong to the hunter.
  EXPECT_EQ(countOf(frames, toClient::ITEM_PLACED), first().drops.size());
  for (const auto& f : frames) {
    if (f.command != toClient::ITEM_PLACED) continue;
    EXPECT_EQ(test::decodeFrame<GroundItemPlaced>(f).owner, hunter.id());
  }
  EXPECT_EQ(textsOf(other.link->receive(), toClient::VIP_CHAT),
            std::vector<std::string>{"BOSS: " + first().name + " đã bị Người Diệt Boss tiêu diệt"});

  // The beaten boss stays in the zone for this long; only then are the players told that it leaves
  // and the zone's list becomes empty.
  advance(BossKeeper::LIES_MS);
  EXPECT_EQ(countOf(hunter.link->receive(), toClient::CHAR_LEAVE), 1u);
  EXPECT_TRUE(bossZone().bosses().empty());
  // The time to the return counts from the defeat and not from the leaving: LIES_MS and this rest
  // make up the 20 seconds of the config.
  advance(20'000 - BossKeeper::LIES_MS);
  EXPECT_EQ(textsOf(other.link->receive(), toClient::VIP_CHAT), std::vector<std::string>{appears(1)}) << "its next map";
  EXPECT_EQ(bossZone(1).bosses().size(), 1u);
}

TEST_F(BossTest, ItKillsWhoStaysAndLetsTheDeadGo) {
  auto victim = enter("Người Xấu Số");
  advance(1'000);
  putOnMap(victim, first().maps[0], boss().x - 40, first().zone);
  // So little HP that the boss's next blow is deadly.
  play(victim).hp = 10;
  victim.link->receive();
  advance(BossKeeper::ATTACK_EVERY_MS);
  // HP stops at exactly 0, however much stronger the blow was.
  EXPECT_EQ(play(victim).hp, 0);
  EXPECT_EQ(countOf(victim.link->receive(), toClient::ME_DIE), 1u);
  // The boss lets go of its target once the target is dead, instead of striking on.
  EXPECT_EQ(boss().target, Boss::NO_TARGET);
  victim.link->send(toServer::RETURN_TOWN, {});
  EXPECT_GT(play(victim).hp, 0) << "the way home the go-back trip starts from";
}

TEST(BossKinds, TheGameDataBossesAreFitForTheirNotices) {
  const auto& content = formats::GameContent::builtin();
  ASSERT_FALSE(content.bosses.empty());
  // The keeper is given the bosses together with the world's maps and must accept this pairing
  // without an exception.
  EXPECT_NO_THROW(BossKeeper(content, formats::WorldData::builtin(), ServerConfig{}, 0));
  for (const auto& k : content.bosses) {
    EXPECT_GE(k.hp, 3000) << k.name << ": the client's hunting tells a boss by its HP";
    // With position 0, rfind looks only at the start of the name, so a result of 0 would mean that
    // the name begins with this letter; the letter may still occur further on.
    EXPECT_NE(k.name.rfind("Đ", 0), 0u) << k.name;
  }
}

}  // namespace
}  // namespace kvo::server
