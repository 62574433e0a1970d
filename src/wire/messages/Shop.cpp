/*
 * Encodes and decodes shop panels and purchase requests. A panel nests tabs and items, and its
 * type, sent once at the front, decides which price fields each item has. That type is therefore
 * checked before any tab is read or written and handed down to the item functions. The item reader
 * and writer must keep the same branches, because nothing in the payload marks where an item ends.
 */
#include "wire/messages/Shop.h"

namespace kvo::messages {

namespace {

bool pricedInMoney(int8_t type) { return type == 0 || type == 8; }
bool pricedInNothing(int8_t type) { return type >= 5 && type <= 7; }

// Accepts 0, 2, 3 and 5 to 8. Any other type has no price layout here, and going on would read its
// price bytes as options.
void checkType(int8_t type) {
  if (!pricedInMoney(type) && type != ShopPanel::CHEST && type != ShopPanel::SPECIAL && !pricedInNothing(type))
    throw StreamError("shop type " + std::to_string(type) + " is not read here");
}

ShopItem readItem(myReader& r, int8_t type) {
  ShopItem item;
  item.templateId = r.readShort();
  // An empty entry is just these two bytes, and its other fields keep their defaults. The writer
  // stops at the same point.
  if (item.templateId == ShopItem::EMPTY) return item;
  if (pricedInMoney(type)) {
    item.buyCoin = r.readInt();
    item.buyGold = r.readInt();
  } else if (type == ShopPanel::CHEST) {
    item.entryId = r.readShort();
    item.buyCoin = r.readInt();
    item.buyGold = r.readInt();
    item.buyType = r.readByte();
    item.quantity = r.readInt();
    item.isMe = r.readByte() != 0;
  } else if (type == ShopPanel::SPECIAL) {
    item.iconSpec = r.readShort();
    item.buySpec = r.readInt();
  }
  item.options = readItemOptions(r);
  item.isNew = r.readByte() != 0;
  // Only 1 announces the four part ids, whereas any non-zero byte sets isNew. A value of 2 here
  // reads no parts.
  item.hasParts = r.readByte() == 1;
  if (item.hasParts) {
    item.head = r.readShort();
    item.body = r.readShort();
    item.leg = r.readShort();
    item.bag = r.readShort();
  }
  return item;
}

void writeItem(myWriter& w, const ShopItem& item, int8_t type) {
  w.writeShort(item.templateId);
  if (item.templateId == ShopItem::EMPTY) return;
  if (pricedInMoney(type)) {
    w.writeInt(item.buyCoin);
    w.writeInt(item.buyGold);
  } else if (type == ShopPanel::CHEST) {
    w.writeShort(item.entryId);
    w.writeInt(item.buyCoin);
    w.writeInt(item.buyGold);
    w.writeByte(item.buyType);
    w.writeInt(item.quantity);
    w.writeByte(item.isMe ? 1 : 0);
  } else if (type == ShopPanel::SPECIAL) {
    w.writeShort(item.iconSpec);
    w.writeInt(item.buySpec);
  }
  writeItemOptions(w, item.options);
  w.writeByte(item.isNew ? 1 : 0);
  w.writeByte(item.hasParts ? 1 : 0);
  if (item.hasParts) {
    w.writeShort(item.head);
    w.writeShort(item.body);
    w.writeShort(item.leg);
    w.writeShort(item.bag);
  }
}

}  // namespace

void ShopPanel::read(myReader& r) {
  type = r.readByte();
  // Comes before the clear, so a refused type leaves the old tabs in place although type has
  // already changed.
  checkType(type);
  tabs.clear();
  const int count = r.readUnsignedByte();
  for (int t = 0; t < count; ++t) {
    ShopTabEntry tab;
    tab.name = r.readUTF();
    const int items = r.readUnsignedByte();
    for (int i = 0; i < items; ++i) tab.items.push_back(readItem(r, type));
    // A tab is added once all its items are read, so a cut inside it keeps only the complete tabs
    // before it.
    tabs.push_back(std::move(tab));
  }
}

void ShopPanel::write(myWriter& w) const {
  checkType(type);
  if (tabs.size() > 255) throw StreamError("a shop has at most 255 tabs");
  w.writeByte(type);
  // The cast keeps the bit pattern: 200 becomes -56, the byte 0xC8, which the unsigned read turns
  // back into 200.
  w.writeByte(static_cast<int8_t>(tabs.size()));
  for (const auto& tab : tabs) {
    if (tab.items.size() > 255) throw StreamError("a shop tab has at most 255 items");
    w.writeUTF(tab.name);
    w.writeByte(static_cast<int8_t>(tab.items.size()));
    for (const auto& item : tab.items) writeItem(w, item, type);
  }
}

void BuyRequest::read(myReader& r) {
  type = r.readByte();
  templateId = r.readShort();
  // Kept as sent, including zero and negative values; their meaning is left to the code handling
  // the request.
  quantity = r.readShort();
}

void BuyRequest::write(myWriter& w) const {
  w.writeByte(type);
  w.writeShort(templateId);
  w.writeShort(quantity);
}

}  // namespace kvo::messages
