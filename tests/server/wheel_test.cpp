// The lucky wheel without sockets: the keeper offers it beside its destination, its screen
// names the prizes, a spin costs gold and fills the chest, the requests it refuses change
// nothing, and taking the chest fills the bag as far as it has room.
#include <gtest/gtest.h>

#include <functional>

#include "CharacterPlay.h"
#include "Wheel.h"
#include "server/client/FightFixture.h"
#include "wire/messages/Play.h"
#include "wire/messages/Shop.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
namespace wheel = server::wheel;
using messages::NpcDialog;
using messages::ShopPanel;

// Has to cover seven spins at wheel::GOLD_PER_SPIN, because the balance checks subtract that price
// from it.
constexpr int64_t RICH = 1'000'000'000;

// The payload is one count byte followed by that many 16-bit template ids. Leftover bytes fail the
// test, so a changed frame layout shows up here. The same frame answers both opening the screen
// and a spin.
std::vector<int16_t> wheelItems(const std::vector<Frame>& frames) {
  myReader r(firstOf(frames, toClient::LUCKY_ROUND).payload);
  std::vector<int16_t> items(static_cast<size_t>(r.readByte()));
  for (auto& id : items) id = r.readShort();
  EXPECT_EQ(r.available(), 0);
  return items;
}

// Public: the cases of a table reach into the fixture.
class WheelTest : public FightFixture {
 public:
  // The frames of entering and of the map change are drained here, so that a later receive()
  // returns just the answer to the request under test.
  WheelTest() {
    putOnMap(player, wheel::MAP, 300);
    play(player).gold = RICH;
    player.link->receive();
  }
  std::vector<Frame> openMenu() {
    myWriter w;
    w.writeShort(wheel::NPC);
    player.link->send(toServer::OPEN_MENU, w.getData().value_or(ByteArray{}));
    return player.link->receive();
  }
  // Both menu levels are answered with the same NPC id, so the order of the calls decides which
  // menu `select` belongs to.
  std::vector<Frame> confirm(int8_t select) {
    player.link->send(toServer::CONFIRM_MENU, encode(messages::MenuChoice{static_cast<int16_t>(wheel::NPC), select}));
    return player.link->receive();
  }
  // The keeper's menu, its wheel entry and then `entry` of the wheel's menu.
  std::vector<Frame> wheelEntry(int8_t entry) {
    // Entry 0 brings the spin screen and entry 1 the chest. The answers to the first two steps are
    // dropped.
    openMenu();
    confirm(wheel::KEEPER_ENTRY);
    return confirm(entry);
  }
  // Sends both bytes as given and does not open the screen, so a test can try a bad kind or count,
  // or a spin with no screen open.
  std::vector<Frame> spin(int8_t kind, int8_t count) {
    myWriter w;
    w.writeByte(kind);
    w.writeByte(count);
    player.link->send(toServer::CRACK_BALL, w.getData().value_or(ByteArray{}));
    return player.link->receive();
  }
  std::vector<Frame> takeAll() {
    player.link->send(toServer::BUY_ITEM, encode(messages::BuyRequest{messages::BuyRequest::TAKE_ALL, 0, 0}));
    return player.link->receive();
  }
  int32_t inBag(int16_t templateId) {
    int32_t n = 0;
    // Sums over the slots, so a kind split into several stacks counts in full.
    for (const auto& slot : play(player).bag)
      if (!slot.empty() && slot.templateId == templateId) n += slot.quantity;
    return n;
  }
  Someone player = enter("Người Quay");
};

TEST_F(WheelTest, TheKeeperOffersTheWheelBesideItsDestinationAndTheScreenNamesThePrizes) {
  const auto menu = decodeFrame<NpcDialog>(firstOf(openMenu(), toClient::NPC_DIALOG));
  // Stops the test before index 3 below could run past a shorter menu.
  ASSERT_GT(menu.options.size(), 3u);
  EXPECT_EQ(menu.options[wheel::KEEPER_ENTRY], "Vòng quay may mắn");
  EXPECT_NE(menu.options[3].find("Đến "), std::string::npos) << "the keeper's journey stays where it was";
  const auto wheelMenu = decodeFrame<NpcDialog>(firstOf(confirm(wheel::KEEPER_ENTRY), toClient::NPC_DIALOG));
  EXPECT_EQ(wheelMenu.options, (std::vector<std::string>{"Quay bằng vàng", "Rương vòng quay", "Đóng"}));
  const auto faces = wheelItems(confirm(0));
  EXPECT_FALSE(faces.empty());
  for (int16_t id : faces) EXPECT_TRUE(world.content().isItem(id)) << id;
}

TEST_F(WheelTest, ASpinCostsGoldPutsItsPrizesIntoTheChestAndShowsThem) {
  wheelEntry(0);
  const auto frames = spin(wheel::BY_GOLD, 7);
  EXPECT_EQ(wheelItems(frames).size(), 7u);
  EXPECT_EQ(play(player).gold, RICH - 7 * wheel::GOLD_PER_SPIN);
  ASSERT_EQ(play(player).wheelChest.size(), 7u);
  EXPECT_EQ(wheelItems(frames)[0], play(player).wheelChest[0].templateId);
  // The frame carries the whole new balance, not the change.
  myReader money(firstOf(frames, toClient::MONEY).payload);
  EXPECT_EQ(money.readLong(), RICH - 7 * wheel::GOLD_PER_SPIN);
}

TEST_F(WheelTest, RefusedSpinsSpendNothing) {
  // `set` runs on a reset player, then one spin of `kind` and `count` is sent; `says` must be the
  // sole INFO text that comes back.
  struct Case {
    const char* name;
    std::function<void(WheelTest&)> set;
    int8_t kind, count;
    const char* says;
  };
  const Case cases[] = {
      {"the screen not open", [](WheelTest&) {}, wheel::BY_GOLD, 7, "Hãy mở vòng quay may mắn trước"},
      {"by gems", [](WheelTest& t) { t.wheelEntry(0); }, 1, 7, "Vòng quay chỉ quay bằng vàng, mỗi lần 1 đến 10 lượt"},
      {"no spins", [](WheelTest& t) { t.wheelEntry(0); }, wheel::BY_GOLD, 0, "Vòng quay chỉ quay bằng vàng, mỗi lần 1 đến 10 lượt"},
      {"too many spins", [](WheelTest& t) { t.wheelEntry(0); }, wheel::BY_GOLD, 11, "Vòng quay chỉ quay bằng vàng, mỗi lần 1 đến 10 lượt"},
      {"gold short",
       [](WheelTest& t) {
         // The screen is opened first, so that the refusal comes from the purse, which is one gold
         // below the price of seven spins.
         t.wheelEntry(0);
         t.play(t.player).gold = 7 * wheel::GOLD_PER_SPIN - 1;
       },
       wheel::BY_GOLD, 7, "Bạn không đủ vàng để quay"},
      {"the chest without room for all",
       [](WheelTest& t) {
         // Six places stay free for seven prizes, so the whole spin is refused instead of filling
         // what fits.
         t.wheelEntry(0);
         t.play(t.player).wheelChest.assign(wheel::CHEST_SIZE - 6, server::BagItem{8, 1});
       },
       wheel::BY_GOLD, 7, wheel::CHEST_FULL},
      {"the map left since",
       [](WheelTest& t) {
         // Being on the wheel's map again is not enough, the screen has to be reopened. The frames
         // of both moves are drained so that they do not mix with the spin's answer.
         t.wheelEntry(0);
         t.putOnMap(t.player, 0, 300);
         t.putOnMap(t.player, wheel::MAP, 300);
         t.player.link->receive();
       },
       wheel::BY_GOLD, 7, "Hãy mở vòng quay may mắn trước"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one player, so purse, chest and the open-screen flag are put back; otherwise
    // a case could lean on a screen opened by an earlier one.
    play(player).gold = RICH;
    play(player).wheelChest.clear();
    playerOf(player).wheelOpen = false;
    c.set(*this);
    // Read after `set`, which may itself change the purse or the chest.
    const int64_t gold = play(player).gold;
    const size_t chest = play(player).wheelChest.size();
    const auto frames = spin(c.kind, c.count);
    EXPECT_EQ(textsOf(frames, toClient::INFO), std::vector<std::string>{c.says});
    EXPECT_EQ(countOf(frames, toClient::LUCKY_ROUND), 0u);
    EXPECT_EQ(play(player).gold, gold);
    EXPECT_EQ(play(player).wheelChest.size(), chest);
  }
}

TEST_F(WheelTest, TakingTheChestFillsTheBagAsFarAsItHasRoom) {
  EXPECT_EQ(textsOf(takeAll(), toClient::INFO), std::vector<std::string>{"Hãy mở rương vòng quay trước"});

  play(player).wheelChest = {{8, 2}, {673, 1}, {11, 1}};
  // Counted beforehand, so the check holds even if the bag already has some of item 8.
  const int32_t potions = inBag(8);
  const auto panel = decodeFrame<ShopPanel>(firstOf(wheelEntry(1), toClient::SHOP));
  ASSERT_EQ(panel.type, ShopPanel::CHEST);
  ASSERT_EQ(panel.tabs.size(), 1u);
  ASSERT_EQ(panel.tabs[0].items.size(), 3u);
  EXPECT_EQ(panel.tabs[0].items[1].templateId, 673);
  EXPECT_EQ(panel.tabs[0].items[0].quantity, 2);
  auto frames = takeAll();
  EXPECT_EQ(textsOf(frames, toClient::INFO), std::vector<std::string>{"Đã lấy hết vật phẩm trong rương vòng quay"});
  EXPECT_EQ(countOf(frames, toClient::BAG), 1u);
  EXPECT_TRUE(play(player).wheelChest.empty());
  EXPECT_EQ(inBag(8), potions + 2);
  EXPECT_EQ(inBag(673), 1);

  // A bag with one slot left takes the first new kind; the rest waits in the chest.
  auto& bag = play(player).bag;
  // Filler goes into the empty slots and the last slot is then cleared, which leaves room for
  // exactly one new kind: item 15 takes it and item 16 stays in the chest.
  for (auto& slot : bag)
    if (slot.empty()) slot = {7, 1};
  bag.back() = {};
  play(player).wheelChest = {{15, 1}, {16, 1}};
  wheelEntry(1);
  frames = takeAll();
  EXPECT_EQ(textsOf(frames, toClient::INFO), std::vector<std::string>{wheel::BAG_FULL});
  EXPECT_EQ(play(player).wheelChest, (std::vector<server::BagItem>{{16, 1}}));
  EXPECT_EQ(inBag(15), 1);
}

TEST(WheelChest, IsKeptWithTheCharacter) {
  server::CharacterPlay play;
  play.wheelChest = {{8, 2}, {673, 1}};
  EXPECT_EQ(server::playFromJson(server::playToJson(play)).wheelChest, play.wheelChest);
  nlohmann::json tooMany = server::playToJson(play);
  tooMany["wheelChest"] = nlohmann::json::array();
  // The inclusive bound makes the list one entry longer than the limit. Its entries are well
  // formed, so the length alone must cause the rejection.
  for (size_t i = 0; i <= server::CharacterPlay::WHEEL_CHEST_SIZE; ++i) tooMany["wheelChest"].push_back({8, 1});
  for (const auto& bad : {nlohmann::json::parse(R"({"wheelChest": [[8]]})"), tooMany})
    EXPECT_THROW(server::playFromJson(bad), std::runtime_error);
}

}  // namespace
}  // namespace kvo::test
