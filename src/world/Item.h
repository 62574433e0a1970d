/*
 * Holds one item as plain data: a shared, read-only template says what it is, while the other
 * fields describe this one piece, such as its options, quantity, prices and place in a container.
 * The constants give names to the numbers found in the template's type, in option ids and in
 * typeUI. Code that needs the kind goes through type(), which copes with an item whose template
 * isn't set.
 */
#pragma once
// An item in a bag, box, body, shop or trade list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/ItemOption.h"
#include "world/ItemTemplate.h"

namespace kvo {

class Item {
 public:
  // Item kinds (ItemTemplate::type).
  static constexpr int TYPE_AO = 0, TYPE_QUAN = 1, TYPE_GANGTAY = 2, TYPE_GIAY = 3,
                       TYPE_RADA = 4, TYPE_HAIR = 5, TYPE_DAUTHAN = 6, TYPE_SACH = 7,
                       TYPE_NHIEMVU = 8, TYPE_GOLD = 9, TYPE_DIAMOND = 10, TYPE_BALO = 11,
                       TYPE_ORB = 12, TYPE_MOUNT = 23, TYPE_MOUNT_VIP = 24,
                       TYPE_TRAINSUIT = 32, TYPE_DIAMOND_LOCK = 34, TYPE_HAT = 35;
  // Both ends are included: 0 to 6 spans TYPE_AO through TYPE_DAUTHAN.
  static constexpr int TYPE_BODY_MIN = 0, TYPE_BODY_MAX = 6;
  // Option ids with a meaning of their own.
  static constexpr int OPT_STAR = 34, OPT_MOON = 35, OPT_SUN = 36, OPT_COLORNAME = 41,
                       OPT_LVITEM = 72, OPT_STARSLOT = 102, OPT_MAXSTARSLOT = 107;
  // Container kinds (typeUI).
  static constexpr int UI_WEAPON = 2, UI_BAG = 3, UI_BOX = 4, UI_BODY = 5, UI_TRADE = 30;

  int32_t itemId = 0;
  std::shared_ptr<const ItemTemplate> template_;
  // Held by value, so copying an Item copies its options, while template_ stays shared between the
  // copies.
  std::vector<ItemOption> itemOption;
  int32_t indexUI = 0;
  int32_t quantity = 0;
  int32_t playerId = 0;
  bool isLock = false;
  int32_t upgrade = 0, sys = 0;
  int64_t powerRequire = 0;
  int32_t buyCoin = 0, buyCoinLock = 0, buyGold = 0, buyGoldLock = 0, buyRuby = 0,
          buySpec = 0, saleCoinLock = 0;
  bool isBuySpec = false;
  int16_t iconSpec = 0;
  int8_t buyType = 0;
  bool isExpires = false;
  int32_t typeUI = 0;
  std::string info, content, reason;
  bool isMe = false;
  bool newItem = false;
  // Try-on preview parts sent with a shop item (-1: none).
  int16_t headTemp = -1, bodyTemp = -1, legTemp = -1, bagTemp = -1;

  // Sets the four together, so no part of an earlier preview lingers; pass -1 for a part that has
  // none.
  void setPartTemp(int16_t head, int16_t body, int16_t leg, int16_t bag) {
    headTemp = head;
    bodyTemp = body;
    legTemp = leg;
    bagTemp = bag;
  }
  // Without a template the result is -1, which equals none of the TYPE_ constants.
  int type() const { return template_ ? template_->type : -1; }
};

}  // namespace kvo
