#include "world/ItemTemplates.h"

namespace kvo {

void ItemTemplates::add(ItemTemplate t) {
  int16_t id = t.id;
  // Adding an id again replaces the entry; items already holding the old template keep it alive.
  itemTemplates[id] = std::make_shared<const ItemTemplate>(std::move(t));
}

ItemTemplates::Ptr ItemTemplates::get(int16_t id) const {
  auto it = itemTemplates.find(id);
  if (it != itemTemplates.end()) return it->second;
  // Built afresh on each call and not stored, so has() stays false and a template added later is
  // found by the next get().
  return std::make_shared<const ItemTemplate>(placeholder(id));
}

ItemTemplate ItemTemplates::placeholder(int16_t id) {
  ItemTemplate t;
  t.id = id;
  t.type = 0;
  t.gender = 3;
  t.iconID = 0;
  t.part = -1;
  t.name = "Vật phẩm chưa tải (" + std::to_string(id) + ")";
  return t;
}

void ItemTemplates::addOption(ItemOptionTemplate t) {
  int32_t id = t.id;
  itemOptionTemplates[id] = std::make_shared<const ItemOptionTemplate>(std::move(t));
}

std::shared_ptr<const ItemOptionTemplate> ItemTemplates::getOption(int32_t id) const {
  auto it = itemOptionTemplates.find(id);
  if (it != itemOptionTemplates.end()) return it->second;
  auto t = std::make_shared<ItemOptionTemplate>();
  t->id = id;
  t->name.push_back('#');  // the value alone
  return t;
}

}  // namespace kvo
