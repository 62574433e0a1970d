// Items on the ground: placed, dropped, picked up, removed.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"

namespace kvo::test::dispatch {
namespace {

// An item record is id, template, x, y and owner. Owner -2 is followed by one more short, the
// radius 15 of the second item; the first, owned by 7, ends at its owner.
TEST(HandlerItem, PlacedAtRestWithARadiusForSharedItems) {
  Harness v;
  v.dispatch(68, v.payload().s(1).s(3).s(10).s(20).i(7));
  v.dispatch(68, v.payload().s(2).s(3).s(30).s(40).i(-2).s(15));
  auto a = v.map().findItemMap(1);
  auto b = v.map().findItemMap(2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->status, 1);
  EXPECT_EQ(a->xEnd, 10);
  EXPECT_EQ(a->playerId, 7);
  EXPECT_EQ(b->r, 15);
}

// The message carries only the landing point, 150/160. The start comes from the character with id
// 4, so x begins at 100, and that character has to be on the map first.
TEST(HandlerItem, DroppedByAnotherCharacterFliesFromIt) {
  Harness v;
  v.addChar(4, 100, 110);
  v.dispatch(-14, v.payload().i(4).s(9).s(3).s(150).s(160));
  auto i = v.map().findItemMap(9);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->x, 100);
  EXPECT_EQ(i->yEnd, 160);
}

// The bag has two slots, of which only slot 0 holds an item. The message names a slot and no
// template, so the ground item takes its template from the bag.
TEST(HandlerItem, OwnDropNeedsAValidNonEmptySlot) {
  Harness v;
  v.addItemTemplate(3, Item::TYPE_AO, "Áo");
  auto mine = v.meAs(1);
  auto item = std::make_shared<Item>();
  item->template_ = v.w().itemTemplates.get(3);
  mine->arrItemBag = {item, nullptr};
  // These are a negative slot, the empty slot, the first index past the end and one far beyond it;
  // none may put anything on the ground.
  for (int bad : {-1, 1, 2, 100}) v.dispatch(-18, v.payload().b(bad).s(50).s(1).s(2));
  EXPECT_EQ(v.map().vItemMap.size(), 0);
  // Apart from the slot, this is the payload refused above, so the slot alone decides.
  v.dispatch(-18, v.payload().b(0).s(50).s(1).s(2));
  EXPECT_FALSE(mine->arrItemBag[0]);
  auto dropped = v.map().findItemMap(50);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->template_->name, "Áo");
}

// Item 8 lies at x 50 and the character stands at 100, so besides removing the item the pick-up
// sets the direction to -1.
TEST(HandlerItem, PickedUpByAnotherCharacter) {
  Harness v;
  auto ch = v.addChar(4, 100, 100);
  v.addGroundItem(8, 3, 50, 100);
  v.dispatch(-19, v.payload().s(8).i(4));
  EXPECT_FALSE(v.map().findItemMap(8));
  EXPECT_EQ(ch->cdir, -1);  // turned toward the item on its left
}

// Each row starts from xu 100, luong 10 and luongKhoa 20; the three amounts in a row are the
// totals after the pick-up, so gold of 50 gives xu 150.
TEST(HandlerItem, OwnPickUp) {
  struct Case {
    int8_t type;
    std::string text;
    int16_t quantity;
    int64_t xu;
    int32_t luong, luongKhoa;
    std::string floating;
    int32_t color;
    std::string info;
  };
  // Without a text, the three currencies float their amount and other items write an information
  // line, which omits the quantity when it is 0. A longer text replaces the floating amount, yet
  // the gold is still added.
  const Case cases[] = {
      {Item::TYPE_GOLD, "", 50, 150, 10, 20, "+50", WorldEvent::YELLOW, ""},
      {Item::TYPE_DIAMOND, "", 5, 100, 15, 20, "+5", WorldEvent::GREEN, ""},
      {Item::TYPE_DIAMOND_LOCK, "", 5, 100, 10, 25, "+5", WorldEvent::RED, ""},
      {Item::TYPE_AO, "", 2, 100, 10, 20, "", -1, "Bạn nhận được 2 Đồ"},
      {Item::TYPE_AO, "", 0, 100, 10, 20, "", -1, "Bạn nhận được Đồ"},
      {Item::TYPE_GOLD, "Nhặt được vàng", 50, 150, 10, 20, "", -1, "Nhặt được vàng"},
      {Item::TYPE_AO, "x", 1, 100, 10, 20, "", -1, ""},  // one character: log only
  };
  for (const Case& k : cases) {
    Harness v;
    // The log has to exist before the dispatch to catch the pick-up text.
    DispatchLog log;
    v.addItemTemplate(3, k.type, "Đồ");
    auto mine = v.meAs(1);
    mine->xu = 100;
    mine->luong = 10;
    mine->luongKhoa = 20;
    mine->itemFocus = v.addGroundItem(8, 3);
    v.dispatch(-20, v.payload().s(8).t(k.text).s(k.quantity));
    EXPECT_FALSE(v.map().findItemMap(8)) << k.text;
    // The focus must not outlast the item: it is read through lock(), which has to come back
    // empty.
    EXPECT_FALSE(mine->itemFocus.lock());
    EXPECT_EQ(mine->xu, k.xu) << int(k.type);
    EXPECT_EQ(mine->luong, k.luong) << int(k.type);
    EXPECT_EQ(mine->luongKhoa, k.luongKhoa) << int(k.type);
    EXPECT_EQ(mine->xuStr, std::to_string(k.xu));
    auto texts = v.events(WorldEvent::Kind::FloatingText);
    if (k.floating.empty()) {
      EXPECT_TRUE(texts.empty()) << int(k.type);
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, k.floating);
      EXPECT_EQ(texts[0].color, k.color);
    }
    EXPECT_EQ(v.map().info1.last(), k.info) << int(k.type) << k.text;
    // Size 1 singles out the row "x". An empty text has size 0 and still plays the sound, as
    // longer texts do.
    bool logOnly = k.text.size() == 1;
    EXPECT_EQ(v.events(WorldEvent::Kind::Sound).size(), logOnly ? 0u : 1u);
    EXPECT_EQ(log.contains("-20 pick-up text: x"), logOnly);
  }
}

TEST(HandlerItem, Removed) {
  Harness v;
  v.addGroundItem(8, 3);
  v.addGroundItem(9, 3);
  v.dispatch(-21, v.payload().s(8));
  // Id 77 is not on the map; removing it must leave item 9 in place.
  v.dispatch(-21, v.payload().s(77));
  EXPECT_FALSE(v.map().findItemMap(8));
  EXPECT_TRUE(v.map().findItemMap(9));
}

}  // namespace
}  // namespace kvo::test::dispatch
