// Crystallizing: the crystal smith's menu opens the crystallizing panel (-81); a combine
// request (-81) with one item of equipment of the bag gets the smith's offer (32): the next
// star, its price and its chance, or, at the item's most stars, the line that says so. The
// offer's confirmation takes the gold and rolls the chance; a star won is the item's option
// 107 from then on. Gold bars sell for gold when used.
#include "CrystalRoutes.h"

#include <array>

#include "Combat.h"
#include "World.h"
#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

// By the stars the item has now: the price of the next one, and its chance in percent.
constexpr std::array<int64_t, BagItem::MAX_STARS> PRICE = {500'000'000,   1'000'000'000, 2'000'000'000, 3'000'000'000,
                                                           5'000'000'000, 7'000'000'000, 10'000'000'000};
constexpr std::array<int, BagItem::MAX_STARS> CHANCE = {80, 60, 40, 25, 15, 8, 4};
constexpr int8_t COMBINE_ITEMS = 1;
constexpr int8_t ENTRY_CRYSTALLIZE = 0, ENTRY_CONFIRM = 0;

// 5000000000 as "5.000.000.000".
std::string grouped(int64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

const std::string& nameOf(const World& w, const BagItem& item) {
  return w.content().items[static_cast<size_t>(item.templateId)].name;
}

bool takesStars(const World& w, const BagItem& item) {
  const auto type = w.content().items[static_cast<size_t>(item.templateId)].type;
  return type >= 0 && type <= formats::TYPE_LAST_EQUIPMENT;
}

int chanceOf(const World& w, int stars) {
  const int forced = w.config().crystalChancePercent;
  return forced >= 0 ? forced : CHANCE[static_cast<size_t>(stars)];
}

void say(Player& p, const std::string& text, const std::vector<std::string>& options) {
  p.peer->send(toClient::NPC_DIALOG, npcDialog(crystal::NPC_SMITH, text, options));
}

// -81 action 1: the items put into the panel; the first one is crystallized.
void onCombine(World& w, Player& p, myReader& in) {
  if (in.readByte() != COMBINE_ITEMS) return;
  const int count = in.readByte();
  if (count <= 0) return;
  const int index = in.readByte();
  if (p.dead() || !p.zone->map().npc(crystal::NPC_SMITH)) return;
  const auto& bag = p.character->play.bag;
  if (index < 0 || static_cast<size_t>(index) >= bag.size()) return;
  const BagItem& item = bag[static_cast<size_t>(index)];
  if (item.empty() || !w.content().isItem(item.templateId)) return;
  p.menu = {};
  if (!takesStars(w, item)) {
    say(p, nameOf(w, item) + " không thể pha lê hóa", {"Đóng"});
    return;
  }
  if (item.stars >= BagItem::MAX_STARS) {
    say(p, nameOf(w, item) + " đã đạt tối đa " + std::to_string(BagItem::MAX_STARS) + " sao", {"Đóng"});
    return;
  }
  p.menu.npcTemplate = crystal::NPC_SMITH;
  p.menu.combineSlot = index;
  const auto next = static_cast<size_t>(item.stars);
  say(p,
      "Pha lê hóa " + nameOf(w, item) + " lên " + std::to_string(item.stars + 1) + " sao\nGiá " + grouped(PRICE[next]) +
          " vàng, tỉ lệ thành công " + std::to_string(chanceOf(w, item.stars)) + "%",
      {"Nâng cấp", "Từ chối"});
}

void crystallize(World& w, Player& p, int index) {
  auto& play = p.character->play;
  if (p.dead() || static_cast<size_t>(index) >= play.bag.size()) return;
  BagItem& item = play.bag[static_cast<size_t>(index)];
  if (item.empty() || !takesStars(w, item) || item.stars >= BagItem::MAX_STARS) return;  // the bag changed since the offer
  const int64_t price = PRICE[static_cast<size_t>(item.stars)];
  if (play.gold < price) {
    w.info(p, "Bạn không đủ vàng để pha lê hóa");
    return;
  }
  play.gold -= price;
  const bool won = w.random(1, 100) <= chanceOf(w, item.stars);
  if (won) ++item.stars;
  combat::sendMoney(p);
  combat::sendBag(w, p);
  messages::Combination result;
  result.action = messages::Combination::RESULT;
  result.success = won;
  result.templateId = item.templateId;
  p.peer->send(toClient::COMBINATION, messages::encode(result));
  w.info(p, won ? "Pha lê hóa thành công: " + nameOf(w, item) + " đạt " + std::to_string(item.stars) + " sao"
                : "Pha lê hóa thất bại");
  w.changed(p);
}

}  // namespace

namespace crystal {

bool isSmith(int npcTemplate) { return npcTemplate == NPC_SMITH; }

void sendMenu(World& w, Player& p) {
  p.menu = {NPC_SMITH, {}};
  say(p, "Ta là " + w.content().npcTemplates[NPC_SMITH].name + ". Ta khảm sao pha lê vào trang bị cho ngươi.",
      {"Pha lê hóa trang bị", "Từ chối"});
}

void onConfirm(World& w, Player& p, int select) {
  const MenuState menu = std::exchange(p.menu, {});
  if (menu.combineSlot >= 0) {
    if (select == ENTRY_CONFIRM) crystallize(w, p, menu.combineSlot);
    return;
  }
  if (select != ENTRY_CRYSTALLIZE) return;
  messages::Combination panel;
  panel.text = "Chọn một trang bị trong hành trang để pha lê hóa";
  p.peer->send(toClient::COMBINATION, messages::encode(panel));
}

void sellGoldBar(World& w, Player& p, int index) {
  auto& play = p.character->play;
  BagItem& bar = play.bag[static_cast<size_t>(index)];
  if (play.gold > CharacterPlay::MAX_GOLD - GOLD_PER_BAR) {
    w.info(p, "Vàng đã đầy, không bán thêm được");
    return;
  }
  play.gold += GOLD_PER_BAR;
  if (--bar.quantity <= 0) bar = BagItem{};
  combat::sendBagSlot(p, index, bar.quantity);
  combat::sendMoney(p);
  w.info(p, "Đã bán 1 " + w.content().items[GOLD_BAR].name + ", nhận " + grouped(GOLD_PER_BAR) + " vàng");
  w.changed(p);
}

}  // namespace crystal

void addCrystalRoutes(RouteTable& t) { t.add({toServer::COMBINE, Route::NO_SUB, Stage::InGame, &onCombine}); }

}  // namespace kvo::server
