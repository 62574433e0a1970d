/*
 * Reads and writes item slots and their option lists. A record stops after its template id when
 * the slot is empty, and the list functions leave the count of records to their caller. Reader and
 * writer must be given the same OptionCount, since nothing in the payload tells which one applies.
 */
#include "wire/messages/ItemRecord.h"

namespace kvo::messages {

std::vector<ItemOptionEntry> readItemOptions(myReader& r, OptionCount count) {
  std::vector<ItemOptionEntry> options;
  // The byte 200 means 200 options when unsigned, but -56 when signed, which reads none.
  for (int n = count == OptionCount::Signed ? r.readByte() : r.readUnsignedByte(); n > 0; --n) {
    ItemOptionEntry o;
    o.templateId = static_cast<uint8_t>(r.readUnsignedByte());
    o.param = static_cast<uint16_t>(r.readUnsignedShort());
    options.push_back(o);
  }
  return options;
}

void writeItemOptions(myWriter& w, const std::vector<ItemOptionEntry>& options, OptionCount count) {
  if (count == OptionCount::Signed)
    writeByteCount(w, options.size(), "item options");
  else
    writeUByteCount(w, options.size(), "item options");
  for (const auto& o : options) {
    w.writeByte(o.templateId);
    w.writeShort(static_cast<int>(o.param));
  }
}

// The reset matters for an empty slot: the early return then leaves default values, not those of
// an earlier item.
void ItemRecord::read(myReader& r, OptionCount count) {
  *this = {};
  templateId = r.readShort();
  if (empty()) return;
  quantity = r.readInt();
  info = r.readUTF();
  content = r.readUTF();
  options = readItemOptions(r, count);
}

void ItemRecord::write(myWriter& w, OptionCount count) const {
  w.writeShort(templateId);
  if (empty()) return;
  w.writeInt(quantity);
  w.writeUTF(info);
  w.writeUTF(content);
  writeItemOptions(w, options, count);
}

std::vector<ItemRecord> readItemRecords(myReader& r, int count, OptionCount options) {
  std::vector<ItemRecord> items;
  for (int i = 0; i < count; ++i) {
    ItemRecord item;
    item.read(r, options);
    items.push_back(std::move(item));
  }
  return items;
}

void writeItemRecords(myWriter& w, const std::vector<ItemRecord>& items, OptionCount options) {
  for (const auto& item : items) item.write(w, options);
}

}  // namespace kvo::messages
