#pragma once
// The item and option templates one variant has received. An unknown id yields a
// placeholder template, so a message naming an item the client has not loaded yet still
// shows something instead of failing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "world/ItemOptionTemplate.h"
#include "world/ItemTemplate.h"

namespace kvo {

class ItemTemplates {
 public:
  using Ptr = std::shared_ptr<const ItemTemplate>;

  void add(ItemTemplate t);
  // The template of that id, or a placeholder "Vật phẩm chưa tải (id)" of type 0 and
  // gender 3 when it is not loaded.
  Ptr get(int16_t id) const;
  bool has(int16_t id) const { return itemTemplates.count(id) != 0; }
  void clear() { itemTemplates.clear(); }

  void addOption(ItemOptionTemplate t);
  std::shared_ptr<const ItemOptionTemplate> getOption(int32_t id) const;

  static ItemTemplate placeholder(int16_t id);

  std::map<int16_t, Ptr> itemTemplates;
  std::map<int32_t, std::shared_ptr<const ItemOptionTemplate>> itemOptionTemplates;
};

}  // namespace kvo
