// Item requests: picking up what lies on the ground (near enough, and another player's drop
// only once it is nobody's), using a bag item (a restorative, a timed item: TimedItems.h, a
// gold bar: CrystalRoutes.h) or throwing it away, and the beans of the bean tree.
#include <algorithm>
#include <cstdlib>

#include "Bag.h"
#include "CapsuleRoutes.h"
#include "Combat.h"
#include "CrystalRoutes.h"
#include "TimedItems.h"
#include "World.h"
#include "wire/messages/Items.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

using messages::GroundItemEntry;

constexpr int PICK_REACH = 60;  // the client picks at 40; its report may trail
constexpr int16_t BEAN = 12;
constexpr int32_t BEANS_PER_HARVEST = 5;
constexpr int64_t BEAN_TREE_MS = 60000;

const char* const BAG_FULL = "Hành trang đã đầy";
// What -43 asks of a bag item.
constexpr int8_t USE = 0, USE_DISCARD = 1, USE_DISCARD_CONFIRM = 2;

bool mayPick(const GroundItem& g, int32_t charId) { return g.owner == GroundItemEntry::NOBODY || g.owner == charId; }

// Gold and gems go to the money, anything else into the bag; false when the bag is full.
bool take(World& w, Player& p, const GroundItem& g) {
  auto& play = p.character->play;
  const auto type = w.content().items[static_cast<size_t>(g.templateId)].type;
  if (type == formats::TYPE_GOLD) {
    play.gold += g.quantity;
  } else if (type == formats::TYPE_GEMS) {
    play.gems += g.quantity;
  } else if (addToBag(play.bag, g.templateId, g.quantity, w.content()) < 0) {
    return false;
  } else {
    combat::sendBag(w, p);
  }
  return true;
}

void onPickItem(World& w, Player& p, myReader& in) {
  messages::GroundItemId request;
  request.read(in);
  Zone& zone = *p.zone;
  const GroundItem* found = zone.groundItem(request.groundId);
  if (!found || p.dead() || !w.content().isItem(found->templateId)) return;
  const GroundItem g = *found;
  if (std::abs(p.x - g.x) > PICK_REACH || std::abs(p.y - g.y) > PICK_REACH) return;
  if (!mayPick(g, p.character->id)) {
    w.info(p, "Vật phẩm này của người khác");
    return;
  }
  if (!take(w, p, g)) {
    w.info(p, BAG_FULL);
    return;
  }
  zone.removeGroundItem(g.id);
  p.peer->send(toClient::ITEM_PICKED_BY_ME,
               messages::encode(messages::GroundItemPicked{g.id, "", static_cast<int16_t>(std::min<int32_t>(g.quantity, INT16_MAX))}));
  zone.broadcast(p, toClient::ITEM_PICKED_BY_CHAR, messages::encode(messages::GroundItemTaken{g.id, p.character->id}), false);
  w.changed(p);
}

// A restorative: HP and KI up by its percentages of the full values. False when neither was
// short, so nothing is spent.
bool restore(World& w, Player& p, const formats::BagSlot& what) {
  auto& play = p.character->play;
  const Stats s = combat::statsOf(*p.character);
  const int64_t hp = std::min(s.hpFull, play.hp + s.hpFull * what.hpPercent / 100);
  const int64_t mp = std::min(s.mpFull, play.mp + s.mpFull * what.mpPercent / 100);
  if (hp == play.hp && mp == play.mp) return false;
  const bool hpChanged = hp != play.hp, mpChanged = mp != play.mp;
  play.hp = hp;
  play.mp = mp;
  if (hpChanged) combat::sendHp(w, p);
  if (mpChanged) combat::sendMp(w, p);
  return true;
}

// Types 1 and 2 (the request and its confirmation): the slot is thrown away, gone for good.
// The automatic filter sends the request alone, so the request does it; a confirmation
// finds the slot empty.
void discard(World& w, Player& p, int index) {
  auto& slot = p.character->play.bag[static_cast<size_t>(index)];
  const std::string name = w.content().items[static_cast<size_t>(slot.templateId)].name;
  slot = BagItem{};
  combat::sendBagSlot(p, index, 0);
  w.info(p, "Đã vứt bỏ " + name);
  w.changed(p);
}

void onUseItem(World& w, Player& p, myReader& in) {
  messages::UseItem request;
  request.read(in);
  if (p.dead() || request.where != messages::UseItem::FROM_BAG) return;
  auto& bag = p.character->play.bag;
  const int index = request.index == messages::UseItem::BY_TEMPLATE ? findInBag(bag, request.templateId) : request.index;
  if (index < 0 || static_cast<size_t>(index) >= bag.size() || bag[static_cast<size_t>(index)].empty()) return;
  if (request.type == USE_DISCARD || request.type == USE_DISCARD_CONFIRM) {
    discard(w, p, index);
    return;
  }
  if (request.type != USE) return;
  auto& slot = bag[static_cast<size_t>(index)];
  if (slot.templateId == crystal::GOLD_BAR) {
    crystal::sellGoldBar(w, p, index);
    return;
  }
  if (capsule::isCapsule(slot.templateId)) {
    capsule::offer(w, p, slot.templateId);
    return;
  }
  if (timed::isTimedItem(w, slot.templateId)) {
    timed::use(w, p, static_cast<size_t>(index));
    return;
  }
  const auto view = restorativeView({slot}, w.content()).front();
  if (view.type != formats::TYPE_RESTORATIVE || (view.hpPercent == 0 && view.mpPercent == 0)) {
    w.info(p, "Không thể dùng vật phẩm này lúc này");
    return;
  }
  if (!restore(w, p, view)) {
    w.info(p, "HP và KI của bạn đã đầy");
    return;
  }
  if (--slot.quantity <= 0) slot = BagItem{};
  combat::sendBagSlot(p, index, slot.quantity);
  w.changed(p);
}

// The bean tree gives a handful of beans to a bag that has no restorative left, once a
// minute.
void onPean(World& w, Player& p, myReader&) {
  auto& play = p.character->play;
  const auto view = restorativeView(play.bag, w.content());
  if (std::any_of(view.begin(), view.end(), [](const formats::BagSlot& s) { return s.type == formats::TYPE_RESTORATIVE && s.quantity > 0; })) {
    w.info(p, "Bạn vẫn còn đậu trong hành trang");
    return;
  }
  if (p.fight.peanAsked && w.now() - p.fight.lastPean < BEAN_TREE_MS) {
    w.info(p, "Cây đậu chưa ra hạt, hãy quay lại sau");
    return;
  }
  if (addToBag(play.bag, BEAN, BEANS_PER_HARVEST, w.content()) < 0) {
    w.info(p, BAG_FULL);
    return;
  }
  p.fight.peanAsked = true;
  p.fight.lastPean = w.now();
  combat::sendBag(w, p);
  w.info(p, "Bạn nhận được " + std::to_string(BEANS_PER_HARVEST) + " " + w.content().items[BEAN].name);
  w.changed(p);
}

}  // namespace

void addItemRoutes(RouteTable& t) {
  t.add({toServer::PICK_ITEM, Route::NO_SUB, Stage::InGame, &onPickItem});
  t.add({toServer::USE_ITEM, Route::NO_SUB, Stage::InGame, &onUseItem});
  t.add({toServer::PEAN, Route::NO_SUB, Stage::InGame, &onPean});
}

}  // namespace kvo::server
