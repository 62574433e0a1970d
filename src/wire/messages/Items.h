#pragma once
// Items: those lying on the ground (placed, picked up, gone), the bag's changes, and the
// requests to use and to pick up an item.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"
#include "wire/messages/ItemRecord.h"

namespace kvo::messages {

// 68: ground id, template id, x, y (shorts), owner (int: the char id that may pick it up
// first, -1 anyone); owner -2 (an area item) is followed by its radius (short).
struct GroundItemPlaced {
  static constexpr int32_t AREA = -2;
  int16_t groundId = 0, templateId = 0, x = 0, y = 0;
  int32_t owner = -1;
  int16_t radius = 0;  // owner AREA only
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GroundItemPlaced&) const = default;
};

// -19: ground id, the char id that picked it up.
struct GroundItemTaken {
  int16_t groundId = 0;
  int32_t charId = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GroundItemTaken&) const = default;
};

// -20 to the client: ground id, text (empty: the client words it), quantity (short).
struct GroundItemPicked {
  int16_t groundId = 0;
  std::string text;
  int16_t quantity = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GroundItemPicked&) const = default;
};

// -21 to the client and -20 to the server: one ground id (short).
struct GroundItemId {
  int16_t groundId = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GroundItemId&) const = default;
};

// -36: action (byte). REPLACE: count (ubyte), the item records of every slot (template id
// -1 for an empty one). QUANTITY: bag index (byte), the slot's new quantity (int; 0 empties
// it).
struct BagUpdate {
  static constexpr int8_t REPLACE = 0, QUANTITY = 2;
  int8_t action = REPLACE;
  std::vector<ItemRecord> items;  // REPLACE
  int8_t index = 0;               // QUANTITY
  int32_t quantity = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const BagUpdate&) const = default;
};

// -43 to the server: type, where, index (bytes); index -1 is followed by a template id
// (short): the first item of that template.
struct UseItem {
  static constexpr int8_t FROM_BAG = 1, BY_TEMPLATE = -1;
  int8_t type = 0, where = FROM_BAG, index = 0;
  int16_t templateId = -1;  // index BY_TEMPLATE only
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const UseItem&) const = default;
};

// -106: an own timed effect: the icon id (short) and the seconds it has left (short; 0 or
// less: it has ended).
struct ItemTime {
  int16_t icon = 0, seconds = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ItemTime&) const = default;
};

}  // namespace kvo::messages
