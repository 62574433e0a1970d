#pragma once
// -44: a shop panel. Shop type (byte), tab count (ubyte); per tab its name (text) and item
// count (ubyte); per item the template id (short, -1: an empty entry, nothing more), the price
// fields of the shop type (0 and 8: gold and gem prices (ints); 2, a chest the player takes
// from: the entry's id (short), gold and gem prices (ints), price kind (byte), quantity (int)
// and the own-entry flag (byte); 3: the special currency's icon (short) and price (int); 5 to
// 7: none), options as in the item record, the new flag (byte) and the try-on flag (byte; 1:
// head, body, leg, bag (shorts)). Types 1 and 4 carry other price fields, which no one here
// sends: reading one is a StreamError.
// -6 to the server (messages::BuyRequest): how the bag buys one entry.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"
#include "wire/messages/ItemRecord.h"

namespace kvo::messages {

struct ShopItem {
  static constexpr int16_t EMPTY = -1;
  int16_t templateId = EMPTY;
  int32_t buyCoin = 0, buyGold = 0;      // types 0, 2 and 8
  int16_t entryId = 0;                   // type 2
  int8_t buyType = 0;                    // type 2
  int32_t quantity = 0;                  // type 2
  bool isMe = false;                     // type 2
  int16_t iconSpec = 0;                  // type 3
  int32_t buySpec = 0;                   // type 3
  std::vector<ItemOptionEntry> options;
  bool isNew = false;
  bool hasParts = false;
  int16_t head = -1, body = -1, leg = -1, bag = -1;  // hasParts only
  bool operator==(const ShopItem&) const = default;
};

struct ShopTabEntry {
  std::string name;
  std::vector<ShopItem> items;
  bool operator==(const ShopTabEntry&) const = default;
};

struct ShopPanel {
  static constexpr int8_t MONEY = 0, CHEST = 2, SPECIAL = 3;
  int8_t type = MONEY;
  std::vector<ShopTabEntry> tabs;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ShopPanel&) const = default;
};

// 6 to the server: type (byte: 0 pays gold, 1 gems, 2 takes everything from the open chest,
// 3 the special currency), template id (short), quantity (short; 0 or less buys one).
struct BuyRequest {
  static constexpr int8_t GOLD = 0, GEMS = 1, TAKE_ALL = 2, SPECIAL = 3;
  int8_t type = GOLD;
  int16_t templateId = 0;
  int16_t quantity = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const BuyRequest&) const = default;
};

}  // namespace kvo::messages
