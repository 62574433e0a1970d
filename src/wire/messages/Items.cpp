/*
 * Carries ground items, bag changes and item use between structs and payload bytes. Some fields
 * follow only for certain values of an earlier one, so the deciding field is handled first and
 * both directions test it alike.
 */
#include "wire/messages/Items.h"

namespace kvo::messages {

void GroundItemPlaced::read(myReader& r) {
  groundId = r.readShort();
  templateId = r.readShort();
  x = r.readShort();
  y = r.readShort();
  owner = r.readInt();
  // Zero for other owners, both to drop an old radius and because write refuses a radius without
  // AREA.
  radius = owner == AREA ? r.readShort() : 0;
}

void GroundItemPlaced::write(myWriter& w) const {
  w.writeShort(groundId);
  w.writeShort(templateId);
  w.writeShort(x);
  w.writeShort(y);
  w.writeInt(owner);
  if (owner == AREA) w.writeShort(radius);
  else if (radius != 0) throw StreamError("only an area item has a radius");
}

void GroundItemTaken::read(myReader& r) {
  groundId = r.readShort();
  charId = r.readInt();
}

void GroundItemTaken::write(myWriter& w) const {
  w.writeShort(groundId);
  w.writeInt(charId);
}

void GroundItemPicked::read(myReader& r) {
  groundId = r.readShort();
  text = r.readUTF();
  quantity = r.readShort();
}

void GroundItemPicked::write(myWriter& w) const {
  w.writeShort(groundId);
  w.writeUTF(text);
  w.writeShort(quantity);
}

void GroundItemId::read(myReader& r) { groundId = r.readShort(); }

void GroundItemId::write(myWriter& w) const { w.writeShort(groundId); }

// Clears what the action may not carry, so a reused object keeps no old slots. Actions other than
// REPLACE and QUANTITY consist of the action byte alone.
void BagUpdate::read(myReader& r) {
  action = r.readByte();
  items.clear();
  index = 0;
  quantity = 0;
  if (action == REPLACE) {
    items = readItemRecords(r, r.readUnsignedByte());
  } else if (action == QUANTITY) {
    index = r.readByte();
    quantity = r.readInt();
  }
}

void BagUpdate::write(myWriter& w) const {
  w.writeByte(action);
  if (action == REPLACE) {
    writeUByteCount(w, items.size(), "bag slots");
    writeItemRecords(w, items);
  } else if (action == QUANTITY) {
    w.writeByte(index);
    w.writeInt(quantity);
  }
}

void UseItem::read(myReader& r) {
  type = r.readByte();
  where = r.readByte();
  index = r.readByte();
  // The short exists only after index -1; with index 3, for example, the message ends there and
  // templateId becomes -1.
  templateId = index == BY_TEMPLATE ? r.readShort() : -1;
}

void UseItem::write(myWriter& w) const {
  w.writeByte(type);
  w.writeByte(where);
  w.writeByte(index);
  if (index == BY_TEMPLATE) w.writeShort(templateId);
}

void ItemTime::read(myReader& r) {
  icon = r.readShort();
  seconds = r.readShort();
}

void ItemTime::write(myWriter& w) const {
  w.writeShort(icon);
  w.writeShort(seconds);
}

}  // namespace kvo::messages
