/*
 * Encodes and decodes the companions' records, the request about the second companion and the
 * intrinsic list. SecondPet wraps a PetRecord, and a PetBase when there is one, behind a kind
 * byte, and fixes the defence width to an int; other users of PetRecord choose the width
 * themselves. Optional parts are found by the kind, by a marker id or by bytes being left, so the
 * order of the calls matters as much as their widths.
 */
#include "wire/messages/Companion.h"

namespace kvo::messages {

void PetRecord::read(myReader& r, LongWidth width, DefenceWidth defence) {
  head = r.readShort();
  body = readItemRecords(r, r.readUnsignedByte());
  cHP = readLongStar(r, width);
  cHPFull = readLongStar(r, width);
  cMP = readLongStar(r, width);
  cMPFull = readLongStar(r, width);
  cDamFull = readLongStar(r, width);
  cName = r.readUTF();
  currStrLevel = r.readUTF();
  cPower = r.readLong();
  cTiemNang = r.readLong();
  petStatus = r.readByte();
  cStamina = r.readShort();
  cMaxStamina = r.readShort();
  cCriticalFull = r.readByte();
  // The width is not in the bytes, so the caller has to name the one the sender used; a wrong
  // choice shifts the skills by two bytes.
  cDefull = defence == DefenceWidth::Int ? r.readInt() : r.readShort();
  skills.clear();
  for (int n = r.readByte(); n > 0; --n) {
    PetSkill s;
    s.id = r.readShort();
    // Only a locked slot is followed by a text, so the id decides how long an entry is: ids 7, -1,
    // 9 put one text between the second and third id.
    if (s.id == PetSkill::LOCKED) s.lockedInfo = r.readUTF();
    skills.push_back(std::move(s));
  }
}

void PetRecord::write(myWriter& w, LongWidth width, DefenceWidth defence) const {
  w.writeShort(head);
  writeUByteCount(w, body.size(), "companion body items");
  writeItemRecords(w, body);
  for (int64_t v : {cHP, cHPFull, cMP, cMPFull, cDamFull}) writeLongStar(w, v, width);
  w.writeUTF(cName);
  w.writeUTF(currStrLevel);
  writeLong(w, cPower);
  writeLong(w, cTiemNang);
  w.writeByte(petStatus);
  w.writeShort(cStamina);
  w.writeShort(cMaxStamina);
  w.writeByte(cCriticalFull);
  // In the short form cDefull has to lie within -32768 to 32767 to come back unchanged.
  if (defence == DefenceWidth::Int) w.writeInt(cDefull);
  else w.writeShort(static_cast<int16_t>(cDefull));
  writeByteCount(w, skills.size(), "companion skills");
  for (const auto& s : skills) {
    w.writeShort(s.id);
    if (s.id == PetSkill::LOCKED) w.writeUTF(s.lockedInfo);
  }
}

// Returns the first rule that is broken, in the order below. Neither read nor write calls it, so
// such a record still decodes and a caller has to ask.
std::string PetRecord::absurdity() const {
  if (cHP < 0 || cHPFull < 0 || cMP < 0 || cMPFull < 0 || cDamFull < 0) return "negative HP, KI or damage";
  if (cHP > cHPFull || cMP > cMPFull) return "more HP or KI than full";
  if (cPower < 0 || cTiemNang < 0) return "negative power or potential";
  if (cStamina < 0 || cMaxStamina < 0 || cStamina > cMaxStamina) return "stamina out of its range";
  if (cCriticalFull < 0 || cDefull < 0) return "negative critical or defence";
  return {};
}

void PetBase::read(myReader& r, LongWidth width) {
  cHPGoc = readLongStar(r, width);
  cMPGoc = readLongStar(r, width);
  cDamGoc = readLongStar(r, width);
  cDefGoc = r.readInt();
  cCriticalGoc = r.readInt();
}

void PetBase::write(myWriter& w, LongWidth width) const {
  for (int64_t v : {cHPGoc, cMPGoc, cDamGoc}) writeLongStar(w, v, width);
  w.writeInt(cDefGoc);
  w.writeInt(cCriticalGoc);
}

void SecondPet::read(myReader& r, LongWidth width) {
  kind = r.readByte();
  // Both parts are reset before the kind is looked at, so a reused struct that now reads NONE or
  // EXISTS does not keep an earlier record.
  record = {};
  base.reset();
  if (kind != RECORD) return;
  record.read(r, width, DefenceWidth::Int);
  if (r.available() > 0) base.emplace().read(r, width);
}

void SecondPet::write(myWriter& w, LongWidth width) const {
  w.writeByte(kind);
  if (kind != RECORD) return;
  record.write(w, width, DefenceWidth::Int);
  if (base) base->write(w, width);
}

void SecondPetRequest::read(myReader& r) {
  action = r.readByte();
  status = action == STATUS ? r.readByte() : 0;
}

void SecondPetRequest::write(myWriter& w) const {
  w.writeByte(action);
  if (action == STATUS) w.writeByte(status);
}

void IntrinsicList::read(myReader& r) {
  current = r.readUTF();
  choices.clear();
  for (int n = r.readByte(); n > 0; --n) choices.push_back(r.readUTF());
}

void IntrinsicList::write(myWriter& w) const {
  w.writeUTF(current);
  writeByteCount(w, choices.size(), "intrinsic choices");
  for (const auto& c : choices) w.writeUTF(c);
}

}  // namespace kvo::messages
