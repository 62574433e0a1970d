// Buying from the open shop (6): the entry must be in that shop and priced in the currency
// asked for; the price is paid in gold or gems from the money, or in a special currency
// (an item template) from the money or the bag; what is bought goes into the bag. A bag
// without room or money short is told with an alert and changes nothing, which also ends a
// client's bulk buying. Kind 2 takes everything from the lucky wheel's open chest (Wheel.h).
#include <algorithm>
#include <optional>
#include <string>

#include "Bag.h"
#include "Combat.h"
#include "Shops.h"
#include "Wheel.h"
#include "World.h"
#include "wire/messages/Shop.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

using formats::Shop;
using formats::ShopEntry;
using messages::BuyRequest;

constexpr int32_t MOST_AT_ONCE = 99;

// What one purchase costs: an amount of gold, of gems, or of an item of the bag.
struct Price {
  enum class In { Gold, Gems, Bag } in = In::Gold;
  int16_t item = 0;  // In::Bag
  int64_t amount = 0;
  std::string name;  // of the currency, for the refusal
};

Price inCurrency(int16_t currency, int64_t amount, const formats::GameContent& c) {
  const auto& t = c.items[static_cast<size_t>(currency)];
  const auto in = t.type == formats::TYPE_GOLD ? Price::In::Gold : t.type == formats::TYPE_GEMS ? Price::In::Gems : Price::In::Bag;
  return Price{in, currency, amount, t.name};
}

// The price of `quantity` of the entry when paid as the request asks, or none.
std::optional<Price> priceOf(const Shop& shop, const ShopEntry& e, int8_t type, int32_t quantity, const formats::GameContent& c) {
  if (shop.type == formats::SHOP_SPECIAL) {
    if (type != BuyRequest::SPECIAL) return {};
    return inCurrency(e.currency, int64_t{e.price} * quantity, c);
  }
  if (type == BuyRequest::GOLD && e.gold > 0) return Price{Price::In::Gold, 0, int64_t{e.gold} * quantity, "vàng"};
  if (type == BuyRequest::GEMS && e.gems > 0) return Price{Price::In::Gems, 0, int64_t{e.gems} * quantity, "ngọc"};
  return {};
}

int64_t owned(const CharacterPlay& play, const Price& price) {
  if (price.in == Price::In::Gold) return play.gold;
  if (price.in == Price::In::Gems) return play.gems;
  int64_t n = 0;
  for (const auto& slot : play.bag)
    if (!slot.empty() && slot.templateId == price.item) n += slot.quantity;
  return n;
}

// Takes the price (there is enough of it); a bag currency leaves from the first stacks.
void pay(CharacterPlay& play, const Price& price) {
  if (price.in == Price::In::Gold) {
    play.gold -= price.amount;
    return;
  }
  if (price.in == Price::In::Gems) {
    play.gems -= static_cast<int32_t>(price.amount);
    return;
  }
  int64_t left = price.amount;
  for (auto& slot : play.bag) {
    if (left == 0) break;
    if (slot.empty() || slot.templateId != price.item) continue;
    const int64_t taken = std::min<int64_t>(left, slot.quantity);
    slot.quantity -= static_cast<int32_t>(taken);
    left -= taken;
    if (slot.quantity == 0) slot = BagItem{};
  }
}

void onBuyItem(World& w, Player& p, myReader& in) {
  BuyRequest request;
  request.read(in);
  if (request.type == BuyRequest::TAKE_ALL) {
    wheel::takeAll(w, p);
    return;
  }
  const auto& content = w.content();
  if (p.dead() || p.menu.shop < 0 || static_cast<size_t>(p.menu.shop) >= content.shops.size()) return;
  const Shop& shop = content.shops[static_cast<size_t>(p.menu.shop)];
  const ShopEntry* entry = shop.entry(request.templateId);
  if (!entry) {
    w.info(p, "Cửa hàng không bán vật phẩm này");
    return;
  }
  const int32_t quantity = std::clamp<int32_t>(request.quantity, 1, MOST_AT_ONCE);
  const auto price = priceOf(shop, *entry, request.type, quantity, content);
  if (!price) {
    w.info(p, "Không thể mua vật phẩm này bằng cách đó");
    return;
  }
  auto& play = p.character->play;
  if (owned(play, *price) < price->amount) {
    w.alert(p, "Bạn không đủ " + price->name + " để mua");
    return;
  }
  CharacterPlay after = play;
  pay(after, *price);
  if (addToBag(after.bag, entry->item, quantity, content) < 0) {
    w.alert(p, "Hành trang không đủ chỗ trống");
    return;
  }
  play = std::move(after);
  combat::sendBag(w, p);
  combat::sendMoney(p);
  w.info(p, "Bạn đã mua " + std::to_string(quantity) + " " + content.items[static_cast<size_t>(entry->item)].name);
  w.changed(p);
}

messages::ShopPanel panelOf(const Shop& shop, const formats::GameContent& c) {
  messages::ShopPanel panel;
  panel.type = shop.type;
  for (const auto& tab : shop.tabs) {
    messages::ShopTabEntry t;
    t.name = tab.name;
    for (const auto& e : tab.items) {
      messages::ShopItem item;
      item.templateId = e.item;
      item.buyCoin = e.gold;
      item.buyGold = e.gems;
      if (shop.type == formats::SHOP_SPECIAL) {
        item.iconSpec = c.items[static_cast<size_t>(e.currency)].iconID;
        item.buySpec = e.price;
      }
      for (const auto& [id, param] : c.itemRules[static_cast<size_t>(e.item)].options) item.options.push_back({id, param});
      t.items.push_back(std::move(item));
    }
    panel.tabs.push_back(std::move(t));
  }
  return panel;
}

}  // namespace

namespace shops {

std::vector<int> of(const World& w, int npcTemplate) {
  std::vector<int> found;
  const auto& all = w.content().shops;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].npc == npcTemplate) found.push_back(static_cast<int>(i));
  return found;
}

void open(World& w, Player& p, int shop) {
  p.menu.shop = shop;
  p.menu.path.clear();
  p.peer->send(toClient::SHOP, messages::encode(panelOf(w.content().shops[static_cast<size_t>(shop)], w.content())));
}

}  // namespace shops

void addShopRoutes(RouteTable& t) { t.add({toServer::BUY_ITEM, Route::NO_SUB, Stage::InGame, &onBuyItem}); }

}  // namespace kvo::server
