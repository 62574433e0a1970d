#pragma once
// Automatic items: timed items used again each time their effect has run out, the filter
// that throws listed items away one at a time, and bulk buying of one shop item. The lists
// live in memory only. Bulk buying sends one purchase every 200 ms of the game clock from the
// frame step until the count is sent or it is stopped (the full-bag and money alerts clear
// isAutoBuying), so it ends with the game screen like every other step.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "world/Item.h"

namespace kvo {

// What the automatic items read from the game and ask of it.
class ItemGame {
 public:
  virtual ~ItemGame() = default;
  virtual const std::vector<std::shared_ptr<Item>>& bag() const = 0;  // arrItemBag, by slot
  virtual bool hasTimedEffect(int16_t icon) const = 0;               // ItemTime.isExistItem
  virtual void useItem(int8_t type, int8_t where, int8_t index, int16_t templateId) = 0;
  virtual void buyItem(int8_t type, int16_t id, int16_t quantity) = 0;
  virtual void addInfo(const std::string& text) = 0;
  virtual int64_t now() const = 0;
};

struct ItemAuto {
  int iconID = 0, id = 0;
  bool operator==(const ItemAuto&) const = default;
};
struct ItemAutoFilter {
  int iconID = 0, id = 0;
  std::string name;
  bool operator==(const ItemAutoFilter&) const = default;
};

// The lists and switches the automatic items work on; the hub owns them (its menus, settings
// and state dump reach them by name).
struct ItemAutoLists {
  std::vector<ItemAuto>& listItemAuto;
  std::vector<ItemAutoFilter>& listFilterItems;
  bool& isFilterItem;
  bool& isAutoFilterItem;
  bool& isAutoBuying;
};

class AutoItems {
 public:
  static constexpr int ACTION_ADD_AUTO = 500, ACTION_REMOVE_AUTO = 501, ACTION_ADD_FILTER = 502, ACTION_REMOVE_FILTER = 503;
  static constexpr int ACTION_BUY_20 = 3006, ACTION_BUY_50 = 3008, ACTION_BUY_100 = 3009;
  static constexpr int64_t ARM_MS = 200, BUY_EVERY_MS = 200;
  static constexpr int MAX_BUY = 100;

  AutoItems(ItemGame& game, ItemAutoLists lists)
      : listItemAuto(lists.listItemAuto),
        listFilterItems(lists.listFilterItems),
        isFilterItem(lists.isFilterItem),
        isAutoFilterItem(lists.isAutoFilterItem),
        isAutoBuying(lists.isAutoBuying),
        game_(game) {}

  // The hub's scheduler, at most once a second outside offline maps.
  void UseItemAuto();
  // The hub's scheduler, at most every 500 ms while isAutoFilterItem: throws one listed item
  // away with one request.
  void DoFilter();
  void AddOrRemoveAutoItem(const Item& item, bool add);
  void AddOrRemoveFilterItem(const Item& item, bool add);
  // Starts buying `num` of the shop item (a special-currency one).
  void AutoBuyItem(int num, const Item& item);
  // The frame step: the buying's next purchase when it is due; the arming of UseItemAuto.
  void step();
  void stopBuying() { isAutoBuying = false; }
  // Bulk buying dropped without its closing line (the reset to the login screen).
  void endBuying() {
    isAutoBuying = false;
    buyTemplate = -1;
  }

  // The commands the bag's item menu adds for an item, and the shop's (caption, action).
  std::vector<std::pair<std::string, int>> bagMenu(const Item& item) const;
  static std::vector<std::pair<std::string, int>> shopMenu(const Item& item);

  std::vector<ItemAuto>& listItemAuto;
  std::vector<ItemAutoFilter>& listFilterItems;
  bool& isFilterItem;
  bool& isAutoFilterItem;
  bool& isAutoBuying;
  bool startAutoItem = false;
  // The buying's progress: sent of wanted, of that template.
  int buySent = 0, buyWanted = 0;
  int16_t buyTemplate = -1;

 private:
  ItemGame& game_;
  int64_t armAt_ = -1;  // when startAutoItem comes on, -1: not scheduled
  int64_t nextBuy_ = 0;
  std::string buyName_;
};

}  // namespace kvo
