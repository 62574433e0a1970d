/*
 * Reads and writes the messages exchanged before play: login, registration, data versions,
 * character list and creation. Optional trailing fields are detected by the bytes left in the
 * payload, so those reads need a reader that ends with the message.
 */
#include "wire/messages/Login.h"

namespace kvo::messages {

void LoginRequest::read(myReader& r) {
  user = r.readUTF();
  pass = r.readUTF();
  version = r.readUTF();
  // Optional when read, with 0 as the default, although write puts it in every time.
  type = r.available() > 0 ? r.readByte() : 0;
}

void LoginRequest::write(myWriter& w) const {
  w.writeUTF(user);
  w.writeUTF(pass);
  w.writeUTF(version);
  w.writeByte(type);
}

void RegisterRequest::read(myReader& r) {
  user = r.readUTF();
  pass = r.readUTF();
  // Both guest fields are cleared before the early return, so a plain registration does not
  // inherit them from an earlier read. An empty guest name that was sent still counts as set.
  guestName.reset();
  guestPass.clear();
  if (r.available() <= 0) return;
  guestName = r.readUTF();
  if (r.available() > 0) guestPass = r.readUTF();
}

void RegisterRequest::write(myWriter& w) const {
  w.writeUTF(user);
  w.writeUTF(pass);
  if (!guestName) return;
  w.writeUTF(*guestName);
  w.writeUTF(guestPass);
}

// The trailing byte is consumed but not kept; write sends 1 in its place.
void GuestLogin::read(myReader& r) {
  name = r.readUTF();
  if (r.available() > 0) r.readByte();
}

void GuestLogin::write(myWriter& w) const {
  w.writeUTF(name);
  w.writeByte(1);
}

void LoginAnswer::read(myReader& r) {
  ok = r.readBool();
  // A reason follows only a refusal; on success an old one is cleared.
  reason = ok ? std::string() : r.readUTF();
}

void LoginAnswer::write(myWriter& w) const {
  w.writeBoolean(ok);
  if (!ok) w.writeUTF(reason);
}

void DataVersions::read(myReader& r) {
  vsData = r.readByte();
  vsMap = r.readByte();
  vsSkill = r.readByte();
  vsItem = r.readByte();
  // Only exactly 1 marks a guest; other values read as false and would be written back as 0.
  guest = r.readByte() == 1;
}

void DataVersions::write(myWriter& w) const {
  for (int8_t v : {vsData, vsMap, vsSkill, vsItem}) w.writeByte(v);
  w.writeByte(guest ? 1 : 0);
}

void CharacterList::read(myReader& r) {
  characters.clear();
  // A signed count: zero or below gives an empty list.
  for (int n = r.readByte(); n > 0; --n) {
    CharacterSummary s;
    s.playerID = r.readInt();
    s.name = r.readUTF();
    s.head = r.readShort();
    s.body = r.readShort();
    s.leg = r.readShort();
    s.power = r.readLong();
    characters.push_back(std::move(s));
  }
}

void CharacterList::write(myWriter& w) const {
  writeByteCount(w, characters.size(), "characters");
  for (const auto& s : characters) {
    w.writeInt(s.playerID);
    w.writeUTF(s.name);
    w.writeShort(s.head);
    w.writeShort(s.body);
    w.writeShort(s.leg);
    writeLong(w, s.power);
  }
}

void ServerList::read(myReader& r) {
  list = r.readUTF();
  topUp = r.readByte();
  adminLink = r.readByte();
}

void ServerList::write(myWriter& w) const {
  w.writeUTF(list);
  w.writeByte(topUp);
  w.writeByte(adminLink);
}

void CreateCharacter::read(myReader& r) {
  name = r.readUTF();
  gender = r.readByte();
  hair = r.readByte();
}

void CreateCharacter::write(myWriter& w) const {
  w.writeUTF(name);
  w.writeByte(gender);
  w.writeByte(hair);
}

}  // namespace kvo::messages
