#pragma once
// An item in an inventory list (bag, body, box, another player's item): template id (short;
// -1 is an empty slot and nothing more follows), quantity (int), info, content (texts),
// option count and that many options (option template id as a ubyte, param as a ushort).
// The option count is an unsigned byte, except in the bag and box lists of the complete own
// character (-30/0), where it is signed (a negative count reads no options).
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

enum class OptionCount : uint8_t { Unsigned, Signed };

struct ItemOptionEntry {
  uint8_t templateId = 0;
  uint16_t param = 0;
  bool operator==(const ItemOptionEntry&) const = default;
};

// The options alone: count (ubyte, or byte for OptionCount::Signed), then the entries.
std::vector<ItemOptionEntry> readItemOptions(myReader& r, OptionCount count = OptionCount::Unsigned);
void writeItemOptions(myWriter& w, const std::vector<ItemOptionEntry>& options,
                      OptionCount count = OptionCount::Unsigned);

struct ItemRecord {
  static constexpr int16_t EMPTY = -1;
  int16_t templateId = EMPTY;
  int32_t quantity = 0;
  std::string info, content;
  std::vector<ItemOptionEntry> options;

  bool empty() const { return templateId == EMPTY; }
  void read(myReader& r, OptionCount count = OptionCount::Unsigned);
  void write(myWriter& w, OptionCount count = OptionCount::Unsigned) const;
  bool operator==(const ItemRecord&) const = default;
};

// `count` records in a row, as the lists send them after their own count.
std::vector<ItemRecord> readItemRecords(myReader& r, int count, OptionCount options = OptionCount::Unsigned);
void writeItemRecords(myWriter& w, const std::vector<ItemRecord>& items, OptionCount options = OptionCount::Unsigned);

}  // namespace kvo::messages
