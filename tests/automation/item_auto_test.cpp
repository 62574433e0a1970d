// Automatic items over a game they read and ask: the re-use of timed items when their effect
// has ended, the filter's one discard a run, the menus' rows, and bulk buying paced by the
// game clock, stopped by the full-bag alert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/ItemAuto.h"

namespace kvo {
namespace {

// Drives AutoItems over a bag, running effects and a clock that the test holds in memory. Use and
// buy requests go to one log and messages to the player to another, so each can be compared whole.
// The fake never changes the bag by itself; a test that needs a slot emptied does it by hand. Time
// moves only through the clock field: step() does the timed work, arming and buying, while the
// tests call UseItemAuto and DoFilter directly.
class FakeItems : public ItemGame {
 public:
  const std::vector<std::shared_ptr<Item>>& bag() const override { return slots; }
  bool hasTimedEffect(int16_t icon) const override { return std::find(effects.begin(), effects.end(), icon) != effects.end(); }
  void useItem(int8_t type, int8_t where, int8_t index, int16_t templateId) override {
    log.push_back("use " + std::to_string(type) + " " + std::to_string(where) + " " + std::to_string(index) + " " +
                  std::to_string(templateId));
  }
  void buyItem(int8_t type, int16_t id, int16_t quantity) override {
    log.push_back("buy " + std::to_string(type) + " " + std::to_string(id) + " " + std::to_string(quantity));
  }
  void addInfo(const std::string& text) override { infos.push_back(text); }
  int64_t now() const override { return clock; }

  std::shared_ptr<Item> put(int id, int icon, int quantity = 1, int8_t type = 29, const std::string& name = "Bùa") {
    // Every call makes its own template object, so two slots of the same item share the id and
    // icon but no pointer; matching has to go by those values.
    auto t = std::make_shared<ItemTemplate>();
    t->id = static_cast<int16_t>(id);
    t->iconID = static_cast<int16_t>(icon);
    t->type = type;
    t->name = name;
    auto item = std::make_shared<Item>();
    item->template_ = t;
    item->quantity = quantity;
    // The slot's position when it was added. It is not renumbered when an earlier slot is erased.
    item->indexUI = static_cast<int32_t>(slots.size());
    slots.push_back(item);
    return item;
  }

  std::vector<std::shared_ptr<Item>> slots;
  std::vector<int16_t> effects;
  std::vector<std::string> log, infos;
  int64_t clock = 5000;
};

using Log = std::vector<std::string>;

// The lists the hub would own.
struct Lists {
  std::vector<ItemAuto> autoList;
  std::vector<ItemAutoFilter> filterList;
  bool isFilterItem = false, isAutoFilterItem = false, isAutoBuying = false;
  // Gives AutoItems the caller's own lists and switches. The tests declare Lists before AutoItems,
  // so it is destroyed after it.
  ItemAutoLists refs() { return {autoList, filterList, isFilterItem, isAutoFilterItem, isAutoBuying}; }
};

// The list armed: the first run after start-up only arms it.
void arm(AutoItems& a, FakeItems& g) {
  // The order matters: this first call uses nothing but starts the delay, the clock then passes
  // it, and step() completes the arming. The next UseItemAuto is the first to send anything.
  a.UseItemAuto();
  g.clock += AutoItems::ARM_MS;
  a.step();
}

TEST(ItemAuto, ATimedItemIsUsedAgainOnlyOnceItsEffectEnded) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  const auto charm = g.put(15, 130, 2);
  a.AddOrRemoveAutoItem(*charm, true);
  a.UseItemAuto();
  EXPECT_EQ(g.log, Log{}) << "the first run after start-up";
  g.clock += AutoItems::ARM_MS;
  a.step();
  a.UseItemAuto();
  EXPECT_EQ(g.log, Log{"use 0 1 0 -1"});
  g.log.clear();
  // 130 is the icon of the charm, and an effect is recognised by its icon, so the charm is left
  // alone while this one runs.
  g.effects = {130};
  a.UseItemAuto();
  EXPECT_EQ(g.log, Log{}) << "its effect runs";
  // Replaces 130, so the charm's own effect has ended and it is used again.
  g.effects = {9999};
  a.UseItemAuto();
  EXPECT_EQ(g.log, Log{"use 0 1 0 -1"}) << "an effect of an icon no entry has changes nothing";
}

TEST(ItemAuto, OneEntryUsesOneSlotAndTwoEntriesLookAtEverySlot) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  const auto first = g.put(15, 130);
  g.put(15, 130);
  const auto other = g.put(16, 131);
  // Slot 3 shares template 16 with the second entry but not its icon 131, so it is never used: an
  // entry must match on both.
  g.put(16, 999);  // the template of an entry with another icon
  a.AddOrRemoveAutoItem(*first, true);
  arm(a, g);
  a.UseItemAuto();
  // Two slots hold the charm, yet a single entry sends one use for the run.
  EXPECT_EQ(g.log, Log{"use 0 1 0 -1"});
  g.log.clear();
  a.AddOrRemoveAutoItem(*other, true);
  a.UseItemAuto();
  // Slots 0 and 1 both match the first entry and each sends a use, but both name index 0, the
  // first slot with that template. Slot 2 sends its own index, and slot 3 matches nothing.
  EXPECT_EQ(g.log, (Log{"use 0 1 0 -1", "use 0 1 0 -1", "use 0 1 2 -1"})) << "each slot, always the template's first";
}

TEST(ItemAuto, EditsOfTheListsAndWhatTheySay) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  const auto charm = g.put(15, 130, 1, 29, "Bùa sức mạnh");
  a.AddOrRemoveAutoItem(*charm, false);
  EXPECT_TRUE(g.infos.empty()) << "a removal that matches nothing says nothing";
  a.AddOrRemoveAutoItem(*charm, true);
  a.AddOrRemoveAutoItem(*charm, true);
  EXPECT_EQ(a.listItemAuto.size(), 2u) << "duplicates allowed";
  // Takes away one of the two equal entries and says so once, which leaves the size of 1 checked
  // at the end.
  a.AddOrRemoveAutoItem(*charm, false);
  a.AddOrRemoveFilterItem(*charm, true);
  a.AddOrRemoveFilterItem(*charm, false);
  EXPECT_EQ(g.infos, (Log{"Đã thêm Bùa sức mạnh vào Auto Item", "Đã thêm Bùa sức mạnh vào Auto Item", "Đã xóa Bùa sức mạnh khỏi Auto Item",
                          "Đã thêm Bùa sức mạnh vào DS lọc đồ", "Đã xóa Bùa sức mạnh khỏi DS lọc đồ"}));
  EXPECT_EQ(a.listItemAuto.size(), 1u);
}

TEST(ItemAuto, TheFilterThrowsOneItemAwayARun) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  // One entry covers all three stacks, since they have the same template id and icon.
  a.AddOrRemoveFilterItem(*g.put(11, 111, 5, 12), true);
  g.put(11, 111, 5, 12);
  g.put(11, 111, 5, 12);
  a.DoFilter();
  EXPECT_EQ(g.log, Log{}) << "off";
  a.isAutoFilterItem = true;
  for (int run = 0; run < 3; ++run) {
    a.DoFilter();
    // The front slot goes after each run, so the filter always finds its item first in the bag,
    // while the logged index climbs 0, 1, 2 because the remaining items keep their numbers.
    g.slots.erase(g.slots.begin());  // the server empties the slot
  }
  EXPECT_EQ(g.log, (Log{"use 1 1 0 -1", "use 1 1 1 -1", "use 1 1 2 -1"})) << "one discard request each, never a confirmation";
}

TEST(ItemAuto, TheMenusRows) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  const auto charm = g.put(15, 130, 1, 29);
  const auto single = g.put(6, 106, 1, 2);
  const auto stack = g.put(8, 108, 5, 6);
  using Rows = std::vector<std::pair<std::string, int>>;
  // A row is a caption and the number of its action. The filter switch is still off here, so no
  // filter row is offered.
  EXPECT_EQ(a.bagMenu(*charm), (Rows{{"Thêm vào\nAutoItem", 500}}));
  // A single item of type 2 gets no row, while the stack of five of type 6 below does.
  EXPECT_EQ(a.bagMenu(*single), Rows{});
  a.AddOrRemoveAutoItem(*stack, true);
  a.isFilterItem = true;
  // An item already on the list gets the removal row in place of the adding one, and with the
  // filter switch on the filter row follows.
  EXPECT_EQ(a.bagMenu(*stack), (Rows{{"Xoá khỏi\nAutoItem", 501}, {"Thêm vào\nDS lọc", 502}}));
  Item spec;
  EXPECT_EQ(AutoItems::shopMenu(spec), Rows{});
  spec.isBuySpec = true;
  EXPECT_EQ(AutoItems::shopMenu(spec), Rows{}) << "a price of 0";
  // The bulk rows need both the special-price flag and a price above 0.
  spec.buySpec = 20;
  EXPECT_EQ(AutoItems::shopMenu(spec), (Rows{{"Mua 20 lần", 3006}, {"Mua 50 lần", 3008}, {"Mua 100 lần", 3009}}));
}

TEST(ItemAuto, BulkBuyingIsPacedAndStopsOnTheAlert) {
  FakeItems g;
  Lists lists;
  AutoItems a(g, lists.refs());
  const auto potion = g.put(17, 132, 1, 6, "Bình hồi máu lớn");
  a.AutoBuyItem(50, *potion);
  // Steps fall at 0, 100, up to 900 ms. Purchases go out at 0, 200, 400, 600 and 800, so the first
  // one does not wait and ten steps make five.
  for (int i = 0; i < 10; ++i) {
    a.step();
    g.clock += 100;
  }
  EXPECT_EQ(g.log.size(), 5u) << "one purchase every 200 ms";
  EXPECT_EQ(g.log.front(), "buy 3 17 0");
  // The order ends early: five purchases were sent, the closing message still names 50, and a
  // further second brings no more.
  a.stopBuying();  // the full-bag alert
  a.step();
  g.clock += 1000;
  a.step();
  EXPECT_EQ(g.log.size(), 5u);
  EXPECT_EQ(g.infos, Log{"Đã mua xong 50 Bình hồi máu lớn"}) << "the count asked for";
  EXPECT_FALSE(a.isAutoBuying);

  g.log.clear();
  g.infos.clear();
  // A stopped order does not block a new one on the same object.
  a.AutoBuyItem(20, *potion);
  // Each step is a full interval apart, so 20 steps would do; the ten extra ones show that buying
  // ends by itself and reports once.
  for (int i = 0; i < 30; ++i) {
    a.step();
    g.clock += 200;
  }
  EXPECT_EQ(g.log.size(), 20u);
  EXPECT_EQ(g.infos, Log{"Đã mua xong 20 Bình hồi máu lớn"});
}

}  // namespace
}  // namespace kvo
