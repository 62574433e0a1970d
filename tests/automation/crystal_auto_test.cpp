// Automatic star crystallizing on a model and an outbox: the conditions that end it (each
// says why, or nothing when the player left), the gold bars it sells when the gold runs short,
// and the smith's offer it confirms. The worker sleeps in real time between its steps.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "automation/support/HubHarness.h"
#include "wire/Commands.h"
#include "world/Item.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;
using std::chrono::milliseconds;

constexpr int16_t SHIRT = 0;
constexpr int64_t PLENTY = ModFunc::GOLD_SELL_BELOW;
constexpr const char* SWITCHED_ON = "Đã bật tự động pha lê";

bool updateUntil(HubHarness& h, const std::function<bool()>& done, milliseconds bound = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    h.mod->Update();
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

// The own character on the island beside the smith, with a shirt of `stars` crystal stars in
// bag slot 0 and `bars` gold bars in slot 1; in the second variant's hub when asked.
struct PhaLeScene {
  PhaLeScene(int stars, int64_t gold, int bars, bool secondVariant = false) : h(secondVariant) {
    h.v.tileMap.mapID = ModFunc::MAP_PHALE;
    h.v.tileMap.mapNames = {"Làng", "Đồi", "Rừng", "Thung lũng", "Núi", "Đảo Pha Lê"};
    me = h.v.meAs(1, 300, 200);
    me->xu = gold;
    h.v.addItemTemplate(SHIRT, Item::TYPE_AO, "Áo vải Mây");
    h.v.addItemTemplate(ModFunc::ITEM_GOLD_BAR, 27, "Thỏi vàng");
    me->arrItemBag = {item(SHIRT, 1, 0), bars > 0 ? item(ModFunc::ITEM_GOLD_BAR, bars, 1) : nullptr};
    setStars(stars);
    h.v.addNpc(ModFunc::NPC_PHALE)->cx = 300;
  }
  std::shared_ptr<Item> item(int16_t templateId, int quantity, int index) {
    auto i = std::make_shared<Item>();
    i->template_ = h.v.w().itemTemplates.get(templateId);
    i->quantity = quantity;
    i->indexUI = index;
    return i;
  }
  // What the server's bag message says of the shirt.
  void setStars(int stars) {
    auto& options = me->arrItemBag[0]->itemOption;
    options.clear();
    if (stars > 0) options.push_back({stars, 0, 0, h.v.w().itemTemplates.getOption(Item::OPT_MAXSTARSLOT)});
  }
  void choose(const std::string& target) {
    h.mod->ChooseItemPhale(0);
    h.mod->SetPhaLeTarget(target);
  }
  void switchOn() {
    ASSERT_EQ(h.mod->settingRows(2).at(0).caption, "Tự Động Pha Lê Hóa");
    h.mod->selectSetting(2, 0);
    ASSERT_TRUE(h.mod->isAutoPhaLe);
  }
  // The smith's dialog (32) as the handler leaves it, and the hub's reaction to it.
  void smithSays(const std::string& text, std::vector<std::string> options) {
    ServerUi::Menu menu;
    menu.npcId = ModFunc::NPC_PHALE;
    menu.captions = std::move(options);
    h.v.ui().showMenu(std::move(menu));
    h.mod->onEvent(event::NpcDialog{ModFunc::NPC_PHALE, text});
  }
  int combines() const { return h.v.sent.count(toServer::COMBINE); }
  bool runsOn() { return h.mod->isAutoPhaLe; }

  HubHarness h;
  std::shared_ptr<Char> me;
};

TEST(AutoPhaLeStops, EachConditionEndsTheWorkerAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(PhaLeScene&)> set;     // before the switch goes on
    std::function<void(PhaLeScene&)> during;  // once the first offer was asked for
    const char* said;  // the last information line: the switch's own when the run ends silently
  };
  const auto chosen = [](PhaLeScene& s) { s.choose("7"); };
  const std::vector<Case> cases = {
      {"away from the island",
       [&](PhaLeScene& s) {
         chosen(s);
         s.h.v.tileMap.mapID = 1;
       },
       {}, "Hãy đến Đảo Pha Lê để dùng tự động pha lê hóa"},
      {"the stars asked for are there",
       [](PhaLeScene& s) {
         s.choose("3");
         s.setStars(3);
       },
       {}, "Đã đạt đến số sao yêu cầu"},
      {"no item chosen", [](PhaLeScene&) {}, {}, "Chưa chọn vật phẩm để đập sao"},
      {"no target typed", [](PhaLeScene& s) { s.h.mod->ChooseItemPhale(0); }, {}, "Chưa chọn vật phẩm để đập sao"},
      {"out of gold with no bar",
       [&](PhaLeScene& s) {
         chosen(s);
         s.me->xu = PLENTY - 1;
       },
       {}, "Vàng không đủ, đã tắt Tự động Pha lê hóa"},
      {"not on the game screen",
       [&](PhaLeScene& s) {
         chosen(s);
         s.h.host.gameScreen = false;
       },
       {}, SWITCHED_ON},
      {"the smith says the item has the most stars",
       [&](PhaLeScene& s) {
         chosen(s);
         s.setStars(5);
       },
       [](PhaLeScene& s) { s.smithSays("Áo vải Mây đã đạt tối đa 5 sao", {"Đóng"}); },
       "Đã đạt đến số sao yêu cầu"},
      {"switched off", chosen, [](PhaLeScene& s) { s.h.mod->isAutoPhaLe = false; }, SWITCHED_ON},
      {"the connection dropped", chosen, [](PhaLeScene& s) { s.h.mod->onResetToLogin(); }, SWITCHED_ON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhaLeScene s(0, PLENTY, 0);
    c.set(s);
    s.switchOn();
    if (c.during) {
      ASSERT_TRUE(updateUntil(s.h, [&] { return s.combines() > 0; }));
      c.during(s);
    }
    ASSERT_TRUE(updateUntil(s.h, [&] { return !s.runsOn(); }));
    const int sent = s.combines();
    EXPECT_EQ(sent > 0, c.during != nullptr) << "an offer asked for only by a run that got that far";
    EXPECT_EQ(s.h.lastInfo(), c.said);
    updateUntil(s.h, [] { return false; }, milliseconds(400));  // past the worker's pauses
    EXPECT_EQ(s.combines(), sent) << "the worker outlived its run";
    EXPECT_EQ(s.h.v.sent.count(toServer::USE_ITEM), 0);
  }
}

TEST(AutoPhaLe, SellsGoldBarsWhenShortThenConfirmsTheSmithsOffersUntilTheTarget) {
  PhaLeScene s(1, 0, 13);
  s.choose(" 2 ");
  EXPECT_EQ(s.h.host.prompts.back(), ModFunc::PROMPT_PHALE);
  EXPECT_EQ(s.h.lastInfo(), "Đập sao Áo vải Mây đến 2 sao");
  s.switchOn();
  // Bars are sold one at a time until the gold is past the seller's mark, not only the mark below.
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.h.v.sent.count(toServer::USE_ITEM) == 1; }));
  EXPECT_EQ(s.h.v.sent.last(toServer::USE_ITEM), (ByteArray{0, 1, 1}));
  EXPECT_EQ(s.h.lastInfo(), "Đang bán thỏi vàng");
  s.me->xu = ModFunc::GOLD_SELL_BELOW;
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.h.v.sent.count(toServer::USE_ITEM) == 2; }));
  s.me->xu = ModFunc::GOLD_SELL_UP_TO;
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.combines() > 0; }));
  EXPECT_EQ(s.h.v.sent.count(toServer::USE_ITEM), 2);
  EXPECT_EQ(s.h.v.sent.last(toServer::COMBINE), (ByteArray{1, 1, 0}));

  // The smith's offer comes: entry 0 is confirmed and the menu closed, once.
  s.smithSays("Pha lê hóa Áo vải Mây lên 2 sao", {"Nâng cấp", "Từ chối"});
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.h.v.sent.count(toServer::CONFIRM_MENU) == 1; }));
  EXPECT_EQ(s.h.v.sent.last(toServer::CONFIRM_MENU), (ByteArray{0, ModFunc::NPC_PHALE, 0}));
  EXPECT_FALSE(s.h.v.ui().menuOpen);
  s.setStars(2);
  ASSERT_TRUE(updateUntil(s.h, [&] { return !s.runsOn(); }));
  EXPECT_EQ(s.h.lastInfo(), "Đã đạt đến số sao yêu cầu");
  EXPECT_EQ(s.h.mod->itemPhale, nullptr);
  EXPECT_EQ(s.h.mod->maxPhale, -1);
  EXPECT_EQ(s.h.v.sent.count(toServer::CONFIRM_MENU), 1);
}

TEST(AutoPhaLe, TheSecondVariantWaitsWithoutAChoiceConfirmsAfterOneOfferAndStaysOnOnceDone) {
  PhaLeScene s(1, PLENTY, 0, /*secondVariant=*/true);
  s.switchOn();
  updateUntil(s.h, [] { return false; }, milliseconds(700));
  EXPECT_TRUE(s.runsOn()) << "no choice yet: it waits";
  EXPECT_EQ(s.h.lastInfo(), SWITCHED_ON);
  EXPECT_EQ(s.combines(), 0);

  s.choose("2");
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.h.v.sent.count(toServer::CONFIRM_MENU) == 1; }));
  EXPECT_EQ(s.combines(), 1) << "one offer, confirmed without waiting for the smith";
  s.setStars(2);
  ASSERT_TRUE(updateUntil(s.h, [&] { return s.h.lastInfo() == "Đã đạt đến số sao yêu cầu"; }));
  const int sent = s.combines();
  updateUntil(s.h, [] { return false; }, milliseconds(700));
  EXPECT_TRUE(s.runsOn()) << "it stays on, idle, until switched off";
  EXPECT_EQ(s.combines(), sent);
  EXPECT_EQ(s.h.mod->itemPhale, nullptr);
}

TEST(AutoPhaLe, OnlyEquipmentOffersItAndATargetMustBeAStarCount) {
  PhaLeScene s(0, PLENTY, 1);
  std::vector<PanelCommand> commands;
  s.h.mod->phaLeItemCommands(*s.me->arrItemBag[1], commands);
  EXPECT_TRUE(commands.empty()) << "a gold bar takes no stars";
  s.h.mod->phaLeItemCommands(*s.me->arrItemBag[0], commands);
  ASSERT_EQ(commands.size(), 1u);
  commands[0].run();
  EXPECT_EQ(s.h.mod->itemPhale, s.me->arrItemBag[0]);
  for (const char* typed : {"", "0", "-1", "ba", "3 sao", "100"}) {
    SCOPED_TRACE(typed);
    s.h.mod->SetPhaLeTarget(typed);
    EXPECT_EQ(s.h.lastInfo(), "Số sao không hợp lệ");
    EXPECT_EQ(s.h.mod->maxPhale, -1);
  }
}

}  // namespace
}  // namespace kvo::test
