/*
 * Works on a bag as a list of slots whose positions matter: an index returned or a view built here
 * refers to the same place in the bag. Stack limits and options come from the content's rules,
 * looked up by template id. Adding changes the bag; the other functions only read it.
 */
#include "Bag.h"

namespace kvo::server {

namespace {

const formats::ItemRules* rulesOf(int16_t templateId, const formats::GameContent& content) {
  return content.isItem(templateId) ? &content.itemRules[static_cast<size_t>(templateId)] : nullptr;
}

}  // namespace

int addToBag(std::vector<BagItem>& bag, int16_t templateId, int32_t quantity, const formats::GameContent& content) {
  const auto* rules = rulesOf(templateId, content);
  if (!rules || quantity <= 0) return -1;
  // A pick-up is never split: with a maximum of 99, adding 10 to a stack of 95 leaves that stack
  // alone and goes on looking. The sum is taken in 64 bits so it cannot overflow.
  for (size_t i = 0; i < bag.size(); ++i) {
    auto& slot = bag[i];
    if (!slot.empty() && slot.templateId == templateId && int64_t{slot.quantity} + quantity <= rules->maxStack) {
      slot.quantity += quantity;
      return static_cast<int>(i);
    }
  }
  // A stack never holds more than its template allows, even when one pick-up brings more.
  if (quantity > rules->maxStack) return -1;
  for (size_t i = 0; i < bag.size(); ++i) {
    if (!bag[i].empty()) continue;
    bag[i] = {templateId, quantity};
    return static_cast<int>(i);
  }
  return -1;
}

messages::ItemRecord itemRecordOf(const BagItem& slot, const formats::GameContent& content) {
  messages::ItemRecord r;
  if (slot.empty()) return r;
  r.templateId = slot.templateId;
  r.quantity = slot.quantity;
  if (const auto* rules = rulesOf(slot.templateId, content))
    for (const auto& [id, param] : rules->options) r.options.push_back({id, param});
  // Stars belong to the slot's own item, not to its template, so they are added after the
  // template's options.
  if (slot.stars > 0) r.options.push_back({formats::STARS_OPTION, static_cast<uint16_t>(slot.stars)});
  return r;
}

std::vector<messages::ItemRecord> bagRecords(const std::vector<BagItem>& bag, const formats::GameContent& content) {
  std::vector<messages::ItemRecord> out;
  for (const auto& slot : bag) out.push_back(itemRecordOf(slot, content));
  return out;
}

std::vector<formats::BagSlot> restorativeView(const std::vector<BagItem>& bag, const formats::GameContent& content) {
  std::vector<formats::BagSlot> out;
  for (const auto& slot : bag) {
    formats::BagSlot view;
    if (const auto* rules = slot.empty() ? nullptr : rulesOf(slot.templateId, content)) {
      view.type = content.items[static_cast<size_t>(slot.templateId)].type;
      view.quantity = slot.quantity;
      for (const auto& [id, param] : rules->options) {
        if (id == formats::RESTORE_HP_OPTION) view.hpPercent = param;
        if (id == formats::RESTORE_MP_OPTION) view.mpPercent = param;
      }
    }
    // Pushed for empty slots and unknown items too, so view i stays slot i.
    out.push_back(view);
  }
  return out;
}

int findInBag(const std::vector<BagItem>& bag, int16_t templateId) {
  for (size_t i = 0; i < bag.size(); ++i)
    if (!bag[i].empty() && bag[i].templateId == templateId) return static_cast<int>(i);
  return -1;
}

}  // namespace kvo::server
