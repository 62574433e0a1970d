// The own character: the complete record, stats with their optional tail, money, gains,
// death and revival, inventory and the companions.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"
#include "storage/Rms.h"

namespace kvo::test::dispatch {
namespace {

// An item record; the option count as ubyte or (bag and box of -30/0) byte.
void item(Payload& p, int16_t templateId, int32_t quantity, int options = 0) {
  p.s(templateId);
  // An id of -1 is a complete record: an empty slot carries no quantity, texts or options, and
  // writing them anyway would shift the fields after it.
  if (templateId == -1) return;
  p.i(quantity).t("info").t("content").b(options);
  for (int i = 0; i < options; ++i) p.b(30 + i).s(1000 + i);
}

// Writes the -30/0 record in wire order. Nothing in the bytes marks where a field starts, so a
// changed width or order misreads what follows.
Payload completeChar(Harness& v) {
  Payload p = v.sub(0);
  p.i(77).b(4).b(1).s(12).t("Tôi").b(0).b(Char::PK_NORMAL).l(123456789012LL).s(1).s(2).b(1);
  p.b(2).s(100).s(101);                    // skills
  // 5000000000 is above the 32-bit range, so the gold needs all eight bytes. The locked gems come
  // before the gems: 30 goes to luongKhoa, 40 to luong.
  p.l(5000000000LL).i(30).i(40);           // gold, locked gems, gems
  p.b(2);                                  // body
  item(p, 200, 1, 1);
  item(p, 201, 1);
  // Potions lie in slots 0 and 2 around an empty one, 5 + 7 = 12 pieces. The last has two options,
  // so a wrong option length would spoil the box that follows.
  p.b(3);                                  // bag
  item(p, 206, 5);
  item(p, -1, 0);
  item(p, 206, 7, 2);
  p.b(1);                                  // box
  item(p, 200, 1);
  p.s(2).s(10).s(11).s(20).s(21);          // head -> avatar
  p.s(1).s(2).s(3);                        // info pictures
  p.b(1).i(1000).b(1);                     // fused, server seconds, new member
  p.s(8).b(9).s(10);                       // aura, set effect, hat
  return p;
}

TEST(HandlerMyChar, CompleteOwnCharacter) {
  Harness v;
  v.addItemTemplate(200, Item::TYPE_AO, "Áo");
  v.addItemTemplate(201, Item::TYPE_QUAN, "Quần");
  v.addItemTemplate(206, Item::TYPE_DAUTHAN, "Đậu");
  // Leftovers from before: a character, a ground item and a timed effect. The complete record has
  // to clear them, as the empty lists below show.
  v.addChar(5);
  v.addGroundItem(1, 200);
  v.me()->vItemTime.push_back({1, 2, 3});
  // The key is the character's name followed by vci, so it has to match the name completeChar
  // writes. It goes with the isViewClanInvite check.
  v.records().saveRMSInt("Tôivci", 1);
  v.service.androidPackName = "vn.kovara";
  // The clock is set for the whole process, so it is fixed just for the dispatch and given back
  // before the checks, where a failed ASSERT would leave the test early.
  mSystem::setClock([] { return int64_t{5'000'000}; });
  v.dispatch(-30, completeChar(v));
  mSystem::setClock({});

  auto mine = v.me();
  EXPECT_EQ(v.map().vCharInMap.size(), 0);
  EXPECT_EQ(v.map().vItemMap.size(), 0);
  EXPECT_TRUE(mine->vItemTime.empty());
  EXPECT_EQ(mine->charID, 77);
  EXPECT_EQ(mine->ctaskId, 4);
  EXPECT_EQ(mine->cName, "Tôi");
  EXPECT_EQ(mine->cPower, 123456789012LL);
  EXPECT_EQ(mine->vSkill.size(), 2);
  EXPECT_EQ(mine->xu, 5000000000LL);
  EXPECT_EQ(mine->luongKhoa, 30);
  EXPECT_EQ(mine->luong, 40);
  ASSERT_EQ(mine->arrItemBody.size(), 2u);
  ASSERT_EQ(mine->arrItemBody[0]->itemOption.size(), 1u);
  EXPECT_EQ(mine->arrItemBody[0]->itemOption[0].param, 1000);
  EXPECT_EQ(mine->body, 1200);  // the shirt's part
  EXPECT_EQ(mine->leg, 1201);
  ASSERT_EQ(mine->arrItemBag.size(), 3u);
  EXPECT_FALSE(mine->arrItemBag[1]);
  EXPECT_EQ(v.map().hpPotion, 12);
  EXPECT_EQ(mine->arrItemBox.size(), 1u);
  EXPECT_EQ(mine->statusMe, Char::A_FALL);
  EXPECT_TRUE(v.map().isViewClanInvite);
  EXPECT_EQ(v.w().idAvatar, (std::vector<int16_t>{11, 21}));
  EXPECT_EQ(v.w().infoLeg, 3);
  EXPECT_TRUE(mine->isNhapThe);
  // Clock minus server time in milliseconds: 1000 s is 1,000,000 ms, which leaves 4,000,000.
  EXPECT_EQ(v.map().deltaTime, 5'000'000 - 1'000'000);
  EXPECT_TRUE(v.map().isNewMember);
  EXPECT_TRUE(mine->isTichXanh);
  EXPECT_EQ(mine->idHat, 10);
  // The caption of the own race and the package text leave at once, in that order.
  EXPECT_EQ(v.sent.commands, (std::vector<int8_t>{cmd::toServer::UPDATE_CAPTION, cmd::toServer::ANDROID_PACK}));
  EXPECT_EQ(v.sent.payloads[0], (ByteArray{1}));
  // The text goes out as a two-byte length and its bytes: 0, 9 for the nine characters of
  // vn.kovara.
  EXPECT_EQ(v.sent.payloads[1], (ByteArray{0, 9, 'v', 'n', '.', 'k', 'o', 'v', 'a', 'r', 'a'}));
}

TEST(HandlerMyChar, MoneyAndHp) {
  Harness v;
  auto mine = v.me();
  v.dispatch(-30, v.sub(4).l(9000000000LL).i(12).ls(300).ls(400).i(5));
  EXPECT_EQ(mine->xu, 9000000000LL);
  EXPECT_EQ(mine->luong, 12);
  EXPECT_EQ(mine->cHP, 300);
  EXPECT_EQ(mine->cMP, 400);
  EXPECT_EQ(mine->luongKhoa, 5);
  EXPECT_EQ(mine->luongStr, "12");

  // The message carries the new HP, not the change: 250 after the 300 set above gives the text -50
  // HP.
  v.dispatch(-30, v.sub(5).ls(250));
  EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).back().text, "-50 HP");
  mine->statusMe = Char::A_DEAD;
  v.dispatch(-30, v.sub(6).ls(10));
  EXPECT_EQ(mine->cMP, 400);  // ignored while dead
}

TEST(HandlerMyChar, ExperienceKinds) {
  // Each row starts from power 100 and potential 50 and gains 10. Kind 0 raises the power to 110,
  // kind 1 the potential to 60, kind 2 both. In the PK_THIDAU row the gain still counts but no
  // text floats up.
  struct Case {
    int kind;
    int64_t power, potential;
    int8_t pk;
    size_t texts;
  };
  const Case cases[] = {{0, 110, 50, Char::PK_NORMAL, 1}, {1, 100, 60, Char::PK_NORMAL, 1},
                        {2, 110, 60, Char::PK_NORMAL, 1}, {2, 110, 60, Char::PK_THIDAU, 0}};
  for (const Case& k : cases) {
    Harness v;
    auto mine = v.me();
    mine->cPower = 100;
    mine->cTiemNang = 50;
    mine->cTypePk = k.pk;
    v.dispatch(-3, v.payload().b(k.kind).ls(10));
    EXPECT_EQ(mine->cPower, k.power) << k.kind;
    EXPECT_EQ(mine->cTiemNang, k.potential) << k.kind;
    EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).size(), k.texts) << k.kind;
  }
}

TEST(HandlerMyChar, DeathWithAndWithoutPowerAndRevivalAtTheReturnPoint) {
  Harness v;
  auto mine = v.meAs(1);
  mine->cPower = 5;
  mine->countKill = 3;
  // No power follows the position here, so the 5 must stay. The longer form below ends with the
  // new power, 999, which replaces it.
  v.dispatch(-17, v.payload().b(1).s(40).s(50));
  EXPECT_TRUE(mine->meDead);
  EXPECT_EQ(mine->cPower, 5);
  EXPECT_EQ(mine->countKill, 0);
  EXPECT_EQ(mine->cx, 40);
  v.dispatch(-17, v.payload().b(1).s(40).s(50).l(999));
  EXPECT_EQ(mine->cPower, 999);

  // The revival message carries no position, so the return point has to come first: the character
  // then stands at 300, 310 instead of the place of death, 40, 50.
  v.dispatch(46, v.payload().s(300).s(310));
  v.dispatch(-16, v.payload());
  EXPECT_FALSE(mine->meDead);
  EXPECT_EQ(mine->cx, 300);
  EXPECT_EQ(mine->cy, 310);
}

TEST(HandlerMyChar, GainsAndCounters) {
  Harness v;
  auto mine = v.me();
  // The amounts differ so that the sums tell where they went: 5 to yen, 7 to both yen and xu, 11
  // to xu, giving 12 and 18.
  v.dispatch(-2, v.payload().i(5));
  v.dispatch(-1, v.payload().i(7));
  v.dispatch(95, v.payload().i(11));
  EXPECT_EQ(mine->yen, 12);
  EXPECT_EQ(mine->xu, 18);
  EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).size(), 3u);
  v.dispatch(6, v.payload().l(1).i(2).i(3));
  EXPECT_EQ(mine->luongKhoa, 3);
  // -1 as a short is 0xFFFF; the expected 65535 shows that the kill count is read unsigned.
  v.dispatch(19, v.payload().s(-1).s(10));
  EXPECT_EQ(mine->countKill, 65535);
  v.dispatch(-69, v.payload().s(200));
  v.dispatch(-68, v.payload().s(150));
  v.dispatch(-97, v.payload().i(42));
  EXPECT_EQ(mine->cMaxStamina, 200);
  EXPECT_EQ(mine->cStamina, 150);
  EXPECT_EQ(mine->cNangdong, 42);
}

// -42 up to cTiemNang.
Payload stats(Harness& v) {
  return v.payload().ls(1).ls(2).ls(3).ls(4).ls(5).ls(6).ls(7).b(8).b(9).b(10).b(11).ls(12).i(13).b(14).l(15);
}

TEST(HandlerMyChar, StatsWithEachTailLength) {
  struct Case {
    std::vector<int> tail;  // bytes after cTiemNang
    int16_t expForOneAdd;
    int32_t defGoc, critGoc;
  };
  // The handler tells the forms apart by the bytes left after expForOneAdd. Numbers are
  // big-endian: 0, 20 is 20; 1, 2 as a short is 1 * 256 + 2 = 258; 0, 0, 1, 0 as an int is 256.
  const Case cases[] = {
      {{}, -5, -6, -7},                     // nothing optional: unchanged
      {{0, 20}, 20, -6, -7},                // expForOneAdd only... then nothing
      {{0, 20, 4}, 20, -6, 4},              // 1 left: critical only
      {{0, 20, 4, 0}, 20, -6, 4},           // 2 left: critical only (second byte unread)
      {{0, 20, 1, 2, 9}, 20, 258, 9},       // 3 left: short defence, critical
      {{0, 20, 1, 2, 9, 0}, 20, 258, 9},    // 4 left: same
      {{0, 20, 0, 0, 1, 0, 6}, 20, 256, 6}, // 5 left: int defence, critical
  };
  for (const Case& k : cases) {
    for (bool readInt : {false, true}) {
      Harness v;
      DispatchLog log;
      v.readOptions.longAsInt = readInt;
      auto mine = v.me();
      // Negative marks that no row sends, so a field left alone can be told from one set to zero.
      mine->expForOneAdd = -5;
      mine->cDefGoc = -6;
      mine->cCriticalGoc = -7;
      Payload p = stats(v);
      for (int b : k.tail) p.b(b);
      v.dispatch(-42, p);
      EXPECT_EQ(mine->cHPGoc, 1);
      EXPECT_EQ(mine->cMP, 7);
      EXPECT_EQ(mine->cspeedGoc, 8);
      EXPECT_EQ(mine->damFrom1000TiemNang, 11);
      EXPECT_EQ(mine->cDamFull, 12);
      EXPECT_EQ(mine->cDefull, 13);
      EXPECT_EQ(mine->cCriticalFull, 14);
      EXPECT_EQ(mine->cTiemNang, 15);
      EXPECT_EQ(mine->expForOneAdd, k.expForOneAdd) << k.tail.size();
      EXPECT_EQ(mine->cDefGoc, k.defGoc) << k.tail.size();
      EXPECT_EQ(mine->cCriticalGoc, k.critGoc) << k.tail.size();
      EXPECT_TRUE(log.contains(std::string("[V30-LONG] nhan -42 isReadInt=") + (readInt ? "true" : "false")));
      EXPECT_FALSE(log.contains("LOI NONG"));
    }
  }
}

TEST(HandlerMyChar, BagActionsAndBox) {
  Harness v;
  v.addItemTemplate(206, Item::TYPE_DAUTHAN, "Đậu");
  auto mine = v.me();
  Payload bag = v.payload().b(0).b(2);
  item(bag, 206, 10);
  item(bag, 206, 4);
  v.dispatch(-36, bag);
  EXPECT_EQ(v.map().hpPotion, 14);
  // Action 2 sets the quantity of one slot instead of adding to it: slot 0 goes from 10 to 6, and
  // the potions become 6 + 4 = 10.
  v.dispatch(-36, v.payload().b(2).b(0).i(6));
  EXPECT_EQ(mine->arrItemBag[0]->quantity, 6);
  EXPECT_EQ(v.map().hpPotion, 10);
  // Zero pieces empty the slot. The later message for slot 1 depends on this: a quantity alone
  // must not create an item.
  v.dispatch(-36, v.payload().b(2).b(1).i(0));
  EXPECT_FALSE(mine->arrItemBag[1]);
  v.dispatch(-36, v.payload().b(2).b(9).i(3));  // invalid index: nothing
  v.dispatch(-36, v.payload().b(2).b(1).i(3));  // empty slot: nothing
  EXPECT_FALSE(mine->arrItemBag[1]);

  Payload box = v.payload().b(0).b(1);
  item(box, 206, 3);
  v.dispatch(-35, box);
  v.dispatch(-35, v.payload().b(1).b(2));
  EXPECT_EQ(mine->arrItemBox.size(), 1u);
  EXPECT_EQ(v.w().boxMode, 2);
  EXPECT_EQ(v.ui().panel, "box");

  Payload body = v.payload().b(1).s(5).b(0);
  v.dispatch(-37, body);  // flag not 0: ignored
  EXPECT_EQ(mine->head, -1);
}

TEST(HandlerMyChar, ShopWithEveryPriceForm) {
  Harness v;
  DispatchLog log;
  v.addItemTemplate(1, Item::TYPE_AO, "Áo");
  Payload p = v.payload().b(2).b(2);
  p.t("Tab\nmột").b(2);
  // The chest form: template 1, entry id 9, prices 100 and 200, price kind 3, quantity 4, own
  // flag, one option (34 with 5), new flag, then the try-on flag with four shorts, the third of
  // which becomes legTemp. The second price is the one found in buyGold.
  p.s(1).s(9).i(100).i(200).b(3).i(4).b(1).b(1).b(34).s(5).b(1).b(1).s(1).s(2).s(3).s(4);
  p.s(-1);
  // No template 555 was added. The entry is still kept, with a placeholder that names the id,
  // instead of failing the whole shop.
  p.t("Hai").b(1).s(555).s(0).i(0).i(0).b(0).i(1).b(0).b(0).b(0).b(0);
  v.dispatch(-44, p);
  auto mine = v.me();
  ASSERT_EQ(mine->arrItemShop.size(), 2u);
  auto& first = mine->arrItemShop[0][0];
  EXPECT_EQ(first->itemId, 9);
  EXPECT_EQ(first->buyGold, 200);
  EXPECT_EQ(first->buyType, 3);
  EXPECT_TRUE(first->isMe);
  EXPECT_EQ(first->itemOption.at(0).param, 5);
  EXPECT_TRUE(first->newItem);
  EXPECT_EQ(first->legTemp, 3);
  EXPECT_FALSE(mine->arrItemShop[0][1]);
  EXPECT_EQ(mine->arrItemShop[1][0]->template_->name, "Vật phẩm chưa tải (555)");
  EXPECT_TRUE(log.contains("[SHOP] thiếu item template id=555; dùng placeholder"));
  EXPECT_EQ(v.ui().panel, "shop");
  EXPECT_TRUE(v.client.called("showScreen Shop"));

  // The shop type decides which price fields stand between the template id and the option count.
  // write adds those bytes, check looks at the item read from them.
  struct Price {
    int8_t type;
    void (*write)(Payload&);
    void (*check)(const Item&);
  };
  const Price prices[] = {
      {0, [](Payload& q) { q.i(7).i(8); }, [](const Item& i) { EXPECT_EQ(i.buyCoin, 7); }},
      {1, [](Payload& q) { q.l(1LL << 40); }, [](const Item& i) { EXPECT_EQ(i.powerRequire, 1LL << 40); }},
      {3, [](Payload& q) { q.s(12).i(99); }, [](const Item& i) { EXPECT_TRUE(i.isBuySpec); EXPECT_EQ(i.buySpec, 99); }},
      {4, [](Payload& q) { q.t("vì"); }, [](const Item& i) { EXPECT_EQ(i.reason, "vì"); }},
      {6, [](Payload&) {}, [](const Item& i) { EXPECT_EQ(i.buyCoin, 0); }},
  };
  for (const Price& k : prices) {
    Payload q = v.payload().b(k.type).b(1).t("T").b(1).s(1);
    k.write(q);
    q.b(0).b(0).b(0);
    v.dispatch(-44, q);
    ASSERT_EQ(v.me()->arrItemShop.size(), 1u) << int(k.type);
    k.check(*v.me()->arrItemShop[0][0]);
  }
}

// Prices below nothing, from a gold shop and a special-currency one: each entry is left
// without a price (not for sale, no bulk buying), and the log says so once.
TEST(HandlerMyChar, AShopOfNegativePricesSellsNothingAndIsLoggedOnce) {
  Harness v;
  DispatchLog log;
  // The memory of lines already logged outlives a test. Without this reset an earlier test could
  // swallow the line that is counted here.
  mSystem::resetLogLoiNong();
  v.addItemTemplate(1, Item::TYPE_AO, "Áo");
  Payload gold = v.payload().b(0).b(1).t("T").b(2);
  // The second price is the lowest int, written as a subtraction because 2147483648 does not fit
  // an int literal.
  gold.s(1).i(-30).i(-2147483647 - 1).b(0).b(0).b(0);
  gold.s(1).i(30).i(-1).b(0).b(0).b(0);
  v.dispatch(-44, gold);
  const auto& tab = v.me()->arrItemShop.at(0);
  EXPECT_EQ(tab.at(0)->buyCoin, 0);
  EXPECT_EQ(tab.at(0)->buyGold, 0);
  EXPECT_EQ(tab.at(1)->buyCoin, 30) << "a sound price stays";
  EXPECT_EQ(tab.at(1)->buyGold, 0);
  Payload special = v.payload().b(3).b(1).t("T").b(1);
  special.s(1).s(12).i(-20).b(0).b(0).b(0);
  v.dispatch(-44, special);
  EXPECT_EQ(v.me()->arrItemShop.at(0).at(0)->buySpec, 0);
  EXPECT_EQ(log.count("negative price"), 1u);

  // Cut short in its second tab: the shop read before stays whole.
  Payload cut = v.payload().b(0).b(2).t("A").b(1);
  // Tab A is complete, so a handler that stored tabs while still reading would replace the special
  // shop with it.
  cut.s(1).i(30).i(0).b(0).b(0).b(0);
  cut.t("B").b(200).s(1).i(5);
  v.dispatch(-44, cut);
  ASSERT_EQ(v.me()->arrItemShop.size(), 1u);
  EXPECT_EQ(v.me()->shopType, 3) << "the special shop is still the one open";
}

// A chest (shop type 2) whose counts its bytes do not hold, or with a negative quantity, is
// logged once and leaves the open shop as it was.
TEST(HandlerMyChar, AChestWithAbsurdCountsChangesNothing) {
  Harness v;
  DispatchLog log;
  // A chest entry: template, entry id, gold and gem prices, price kind, quantity, own flag,
  // no options, not new, no try-on.
  auto entry = [](Payload& p, int16_t templateId, int32_t quantity) {
    p.s(templateId).s(0).i(0).i(0).b(0).i(quantity).b(1).b(0).b(0).b(0);
  };
  Payload good = v.payload().b(2).b(1).t("Rương");
  good.b(2);
  entry(good, 8, 2);
  entry(good, 673, 1);
  v.dispatch(-44, good);
  ASSERT_EQ(v.me()->arrItemShop.size(), 1u);
  ASSERT_EQ(v.me()->arrItemShop[0].size(), 2u);
  EXPECT_EQ(v.me()->arrItemShop[0][1]->quantity, 1);
  v.ui().panel.clear();

  Payload manyItems = v.payload().b(2).b(1).t("Rương");
  manyItems.b(200);
  entry(manyItems, 8, 2);
  Payload manyTabs = v.payload().b(2).b(9).t("Rương");
  manyTabs.b(1);
  entry(manyTabs, 8, 2);
  Payload negative = v.payload().b(2).b(1).t("Rương");
  negative.b(1);
  // Here the bytes are complete and the counts right; the quantity alone is wrong.
  entry(negative, 8, -5);
  const std::pair<const char*, Payload> cases[] = {{"more items than sent", manyItems},
                                                   {"more tabs than sent", manyTabs},
                                                   {"a negative quantity", negative}};
  for (const auto& [name, payload] : cases) {
    SCOPED_TRACE(name);
    mSystem::resetLogLoiNong();
    // The log keeps its lines from case to case while the once-only memory is reset, so the check
    // is for one line more than before.
    const size_t before = log.count("[LOI NONG] Controller.onMessage cmd=-44");
    v.dispatch(-44, payload);
    EXPECT_EQ(log.count("[LOI NONG] Controller.onMessage cmd=-44"), before + 1);
    ASSERT_EQ(v.me()->arrItemShop.size(), 1u);
    EXPECT_EQ(v.me()->arrItemShop[0].size(), 2u);
    EXPECT_TRUE(v.ui().panel.empty());
  }
}

// The pet record; `intDefence` for the second pet.
void petRecord(Payload& p, bool intDefence) {
  // The callers put the action byte, 2, in front. After the one worn item come HP 100 of 200, KI
  // 300 of 400 and damage 500; the stamina is 50 of 60.
  p.s(-1).b(1);
  item(p, 200, 1);
  p.ls(100).ls(200).ls(300).ls(400).ls(500).t("Đệ tử").t("Cấp 2").l(1000).l(2000).b(1).s(50).s(60).b(7);
  // 70000 does not fit a short, so reading this defence with the first pet's width would show.
  if (intDefence) p.i(70000);
  else p.s(70);
  // A skill id of -1 is followed by a text: that entry has no template and keeps the text as
  // moreInfo.
  p.b(2).s(100).s(-1).t("Mở khi đạt 1 tỷ");
}

TEST(HandlerMyChar, PetsAndTheirBaseValues) {
  Harness v;
  v.addItemTemplate(200, Item::TYPE_AO, "Áo");
  v.dispatch(-107, v.payload().b(1));
  EXPECT_TRUE(v.me()->havePet);
  Payload p = v.payload().b(2);
  petRecord(p, false);
  v.dispatch(-107, p);
  auto pet = v.w().myPetz();
  EXPECT_EQ(pet->cName, "Đệ tử");
  EXPECT_EQ(pet->currStrLevel, "Cấp 2");
  EXPECT_EQ(pet->cMPFull, 400);
  EXPECT_EQ(pet->cTiemNang, 2000);
  EXPECT_EQ(pet->cMaxStamina, 60);
  EXPECT_EQ(pet->cDefull, 70);
  ASSERT_EQ(pet->vSkill.size(), 2);
  EXPECT_EQ(pet->vSkill.elementAt(1)->moreInfo, "Mở khi đạt 1 tỷ");
  EXPECT_FALSE(pet->vSkill.elementAt(1)->template_);
  EXPECT_EQ(pet->body, 1200);
  EXPECT_EQ(v.ui().panel, "pet");
  v.dispatch(-109, v.payload().ls(1).ls(2).ls(3).i(4).i(5));
  EXPECT_EQ(pet->cDefGoc, 4);
  v.dispatch(-107, v.payload().b(0));
  EXPECT_FALSE(v.me()->havePet);

  Payload p2 = v.payload().b(2);
  petRecord(p2, true);
  // For the second pet the base values are an optional tail; without it they are 0. pet2 is
  // fetched once, so the next record must update the same object.
  v.dispatch(3, p2);  // without base values
  auto pet2 = v.w().MyPet2z();
  EXPECT_EQ(pet2->cDefull, 70000);
  EXPECT_EQ(pet2->cHPGoc, 0);
  Payload p3 = v.payload().b(2);
  petRecord(p3, true);
  p3.ls(11).ls(12).ls(13).i(14).i(15);
  v.dispatch(3, p3);
  EXPECT_EQ(pet2->cCriticalGoc, 15);
}

// A second companion's record cut short, or one no server sends, is logged once and leaves
// the companion as the last sound record made it.
TEST(HandlerMyChar, ASecondPetRecordCutShortOrAbsurdChangesNothing) {
  Harness v;
  DispatchLog log;
  mSystem::resetLogLoiNong();
  Payload good = v.payload().b(2);
  petRecord(good, true);
  v.dispatch(3, good);
  auto pet2 = v.w().MyPet2z();
  ASSERT_EQ(pet2->cPower, 1000);
  v.client.calls.clear();

  const ByteArray whole = good.bytes();
  Payload cut = v.payload();
  // Drops the last seven bytes, which ends the record inside the last skill's text. Comparing i +
  // 7 with the size avoids the wrap-around size() - 7 would have on a short array.
  for (size_t i = 0; i + 7 < whole.size(); ++i) cut.b(static_cast<int8_t>(whole[i]));
  v.dispatch(3, cut);
  v.dispatch(3, cut);
  EXPECT_EQ(log.count("Controller.onMessage cmd=3"), 1u);

  struct Odd {
    const char* what;
    int64_t hp, hpFull, power;
    int16_t stamina;
  };
  // Each row breaks one rule: 900 HP of 200, HP of -1, power of -5, stamina 61 of 60.
  for (const Odd& o : {Odd{"more HP or KI than full", 900, 200, 5, 50}, Odd{"negative HP, KI or damage", -1, 200, 5, 50},
                       Odd{"negative power or potential", 100, 200, -5, 50}, Odd{"stamina out of its range", 100, 200, 5, 61}}) {
    mSystem::resetLogLoiNong();
    Payload p = v.payload().b(2).s(-1).b(0).ls(o.hp).ls(o.hpFull).ls(1).ls(2).ls(3).t("Lạ").t("").l(o.power).l(0).b(0);
    p.s(o.stamina).s(60).b(1).i(1).b(0);
    v.dispatch(3, p);
    v.dispatch(3, p);
    EXPECT_EQ(log.count(std::string("companion record ignored: ") + o.what), 1u) << o.what;
  }
  EXPECT_EQ(pet2->cName, "Đệ tử");
  EXPECT_EQ(pet2->cPower, 1000);
  EXPECT_EQ(pet2->cHP, 100);
  EXPECT_FALSE(v.client.called("showScreen SecondPet"));
  v.dispatch(3, good);
  EXPECT_TRUE(v.client.called("showScreen SecondPet"));
}

TEST(HandlerMyChar, SkillsClassAndTimedNotices) {
  Harness v;
  auto mine = v.me();
  mine->cHP = 1;
  mine->cHPFull = 100;
  v.dispatch(-30, v.sub(2).b(2).s(5).s(6));
  EXPECT_EQ(mine->vSkill.size(), 2);
  EXPECT_EQ(mine->cHP, 100);
  // Subcommand 1 changes the class, and the two skills given just before must go.
  v.dispatch(-30, v.sub(1).b(2).l(77));
  EXPECT_EQ(mine->nClass, 2);
  EXPECT_EQ(mine->cTiemNang, 77);
  EXPECT_EQ(mine->vSkill.size(), 0);

  v.dispatch(65, v.payload().b(1).t("Sự kiện").s(30));
  // The same id, 1, replaces the notice instead of adding a second one; an empty text with zero
  // seconds takes it away.
  v.dispatch(65, v.payload().b(1).t("Sự kiện 2").s(20));
  ASSERT_EQ(v.map().textTime.size(), 1u);
  EXPECT_EQ(v.map().textTime[0].text, "Sự kiện 2");
  v.dispatch(65, v.payload().b(1).t("").s(0));
  EXPECT_TRUE(v.map().textTime.empty());
}

}  // namespace
}  // namespace kvo::test::dispatch
