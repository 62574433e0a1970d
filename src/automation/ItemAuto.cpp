/*
 * Keeps timed items in use, throws listed items away and buys in bulk, all through the ItemGame
 * interface. UseItemAuto() and DoFilter() do one pass over the bag per call and leave their timing
 * to the caller, while step() has to run steadily: it alone arms the automatic use and sends the
 * purchases. The lists and most switches are references to data owned elsewhere, so a change made
 * there takes effect on the next call.
 */
#include "automation/ItemAuto.h"

#include <algorithm>

namespace kvo {

namespace {

constexpr int8_t USE = 0, DISCARD = 1, FROM_BAG = 1, SPECIAL_CURRENCY = 3;
constexpr int8_t TYPE_TIMED_A = 29, TYPE_TIMED_B = 33;
constexpr int16_t TEMPLATE_ALWAYS_OFFERED = 380;

// The bag position of the first bag item of that template, -1 when none (FindItemIndex).
int8_t findItemIndex(const std::vector<std::shared_ptr<Item>>& bag, int id) {
  // Bag slots may be empty, and an item may have no template; both are passed over.
  for (const auto& item : bag)
    if (item && item->template_ && item->template_->id == id) return static_cast<int8_t>(item->indexUI);
  return -1;
}

template <typename Record>
bool holdsTemplate(const std::vector<Record>& list, int id) {
  return std::any_of(list.begin(), list.end(), [id](const Record& r) { return r.id == id; });
}

}  // namespace

void AutoItems::UseItemAuto() {
  if (listItemAuto.empty() || !startAutoItem) {
    // The first call only sets a time, and step() turns startAutoItem on once ARM_MS has gone by.
    // The test of armAt_ keeps repeated calls from pushing that time further away.
    if (!startAutoItem && armAt_ < 0) armAt_ = game_.now() + ARM_MS;
    return;
  }
  const auto& bag = game_.bag();
  for (const auto& item : bag) {
    if (!item || !item->template_) continue;
    const auto& t = *item->template_;
    const auto entry = std::find_if(listItemAuto.begin(), listItemAuto.end(), [&](const ItemAuto& e) {
      // Icon and template must both match, and an entry whose effect is still running does not
      // count, so the item is not wasted.
      return e.iconID == t.iconID && e.id == t.id && !game_.hasTimedEffect(static_cast<int16_t>(e.iconID));
    });
    if (entry == listItemAuto.end()) continue;
    game_.useItem(USE, FROM_BAG, findItemIndex(bag, t.id), -1);
    // With one entry the work is done after one use, and a second stack of the same item is left
    // alone. With more entries the walk goes on to serve the others.
    if (listItemAuto.size() == 1) return;
  }
}

void AutoItems::DoFilter() {
  if (!isAutoFilterItem) return;
  for (const auto& item : game_.bag()) {
    if (!item || !item->template_ || !holdsTemplate(listFilterItems, item->template_->id)) continue;
    game_.useItem(DISCARD, FROM_BAG, static_cast<int8_t>(item->indexUI), -1);
    return;
  }
}

void AutoItems::AddOrRemoveAutoItem(const Item& item, bool add) {
  if (!item.template_) return;
  const auto& t = *item.template_;
  if (add) {
    listItemAuto.push_back({t.iconID, t.id});
    game_.addInfo("Đã thêm " + t.name + " vào Auto Item");
    return;
  }
  // Only the first equal entry goes; an item added twice needs two removals.
  const auto found = std::find(listItemAuto.begin(), listItemAuto.end(), ItemAuto{t.iconID, t.id});
  if (found == listItemAuto.end()) return;
  listItemAuto.erase(found);
  game_.addInfo("Đã xóa " + t.name + " khỏi Auto Item");
}

void AutoItems::AddOrRemoveFilterItem(const Item& item, bool add) {
  if (!item.template_) return;
  const auto& t = *item.template_;
  const ItemAutoFilter record{t.iconID, t.id, t.name};
  if (add) {
    listFilterItems.push_back(record);
    game_.addInfo("Đã thêm " + t.name + " vào DS lọc đồ");
    return;
  }
  // The name is part of the comparison here, unlike in the automatic list.
  const auto found = std::find(listFilterItems.begin(), listFilterItems.end(), record);
  if (found == listFilterItems.end()) return;
  listFilterItems.erase(found);
  game_.addInfo("Đã xóa " + t.name + " khỏi DS lọc đồ");
}

void AutoItems::AutoBuyItem(int num, const Item& item) {
  if (!item.template_ || num < 1) return;
  isAutoBuying = true;
  buySent = 0;
  // A request for 500 is cut to 100, and the closing message then names 100. The first purchase is
  // due at once, on the next step().
  buyWanted = std::min(num, MAX_BUY);
  buyTemplate = item.template_->id;
  buyName_ = item.template_->name;
  nextBuy_ = game_.now();
}

void AutoItems::step() {
  if (armAt_ >= 0 && game_.now() >= armAt_) {
    startAutoItem = true;
    armAt_ = -1;
  }
  // A negative template means no purchase is under way. stopBuying() leaves the template set, so
  // the next step() passes the block below and still closes with the message; endBuying() clears
  // it and ends in silence.
  if (buyTemplate < 0) return;
  if (isAutoBuying && buySent < buyWanted) {
    if (game_.now() < nextBuy_) return;
    game_.buyItem(SPECIAL_CURRENCY, buyTemplate, 0);
    ++buySent;
    // Counted from the last due time and not from now, so a late frame does not slow the whole
    // series: due times stay 0, 200, 400. At most one purchase goes out per step.
    nextBuy_ += BUY_EVERY_MS;
    if (buySent < buyWanted) return;
  }
  // Done or stopped: the count in the message is the one asked for.
  game_.addInfo("Đã mua xong " + std::to_string(buyWanted) + " " + buyName_);
  isAutoBuying = false;
  // Clearing the template keeps the message from coming again on the next step.
  buyTemplate = -1;
}

std::vector<std::pair<std::string, int>> AutoItems::bagMenu(const Item& item) const {
  std::vector<std::pair<std::string, int>> rows;
  if (!item.template_) return rows;
  const auto& t = *item.template_;
  if (t.type == TYPE_TIMED_A || t.type == TYPE_TIMED_B || t.id == TEMPLATE_ALWAYS_OFFERED || item.quantity >= 2) {
    // An item is offered either for adding or for removal, so the menu itself does not put a
    // template on the list twice.
    if (holdsTemplate(listItemAuto, t.id))
      rows.emplace_back("Xoá khỏi\nAutoItem", ACTION_REMOVE_AUTO);
    else
      rows.emplace_back("Thêm vào\nAutoItem", ACTION_ADD_AUTO);
  }
  if (isFilterItem) {
    if (holdsTemplate(listFilterItems, t.id))
      rows.emplace_back("Xóa khỏi\nDS lọc", ACTION_REMOVE_FILTER);
    else
      rows.emplace_back("Thêm vào\nDS lọc", ACTION_ADD_FILTER);
  }
  return rows;
}

std::vector<std::pair<std::string, int>> AutoItems::shopMenu(const Item& item) {
  // Bulk buying always pays with the special currency, so items without such a price get no rows.
  if (!item.isBuySpec || item.buySpec < 1) return {};
  return {{"Mua 20 lần", ACTION_BUY_20}, {"Mua 50 lần", ACTION_BUY_50}, {"Mua 100 lần", ACTION_BUY_100}};
}

}  // namespace kvo
