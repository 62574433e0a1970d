#include "wire/messages/Play.h"

namespace kvo::messages {

void CharacterMove::read(myReader& r) {
  charId = r.readInt();
  x = r.readShort();
  y = r.readShort();
}

void CharacterMove::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeShort(x);
  w.writeShort(y);
}

void MoveRequest::read(myReader& r) {
  mode = r.readByte();
  x = r.readShort();
  y.reset();
  if (r.available() >= 2) y = r.readShort();
}

void MoveRequest::write(myWriter& w) const {
  w.writeByte(mode);
  w.writeShort(x);
  if (y) w.writeShort(*y);
}

void ChatLine::read(myReader& r) {
  charId = r.readInt();
  text = r.readUTF();
}

void ChatLine::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeUTF(text);
}

void ZoneList::read(myReader& r) {
  zones.clear();
  for (int n = r.readByte(); n > 0; --n) {
    ZoneEntry z;
    z.zone = r.readByte();
    z.players = static_cast<uint8_t>(r.readUnsignedByte());
    z.capacity = static_cast<uint8_t>(r.readUnsignedByte());
    zones.push_back(z);
  }
}

void ZoneList::write(myWriter& w) const {
  writeByteCount(w, zones.size(), "zones");
  for (const auto& z : zones) {
    w.writeByte(z.zone);
    w.writeByte(z.players);
    w.writeByte(z.capacity);
  }
}

void NpcDialog::read(myReader& r) {
  npcId = r.readShort();
  text = r.readUTF();
  options.clear();
  for (int n = r.readByte(); n > 0; --n) options.push_back(r.readUTF());
}

void NpcDialog::write(myWriter& w) const {
  w.writeShort(npcId);
  w.writeUTF(text);
  writeByteCount(w, options.size(), "menu options");
  for (const auto& o : options) w.writeUTF(o);
}

void MenuChoice::read(myReader& r) {
  npcId = r.readShort();
  select = r.readByte();
}

void MenuChoice::write(myWriter& w) const {
  w.writeShort(npcId);
  w.writeByte(select);
}

}  // namespace kvo::messages
