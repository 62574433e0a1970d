/*
 * Reads and writes the shared character record and the two messages that wrap it. Both wrappers
 * put the ids before the record and their own fields behind it, so the record has to consume
 * exactly the bytes it wrote, or what follows shifts. No field carries a tag: the order of the
 * calls is the format, and a change to a read needs the same change in its write.
 */
#include "wire/messages/CharacterRecord.h"

namespace kvo::messages {

void CharacterRecord::read(myReader& r, LongWidth width) {
  clevel = r.readByte();
  isInvisiblez = r.readBool();
  cTypePk = r.readByte();
  nClass = r.readByte();
  cgender = r.readByte();
  head = r.readShort();
  cName = r.readUTF();
  cHP = readLongStar(r, width);
  cHPFull = readLongStar(r, width);
  body = r.readShort();
  leg = r.readShort();
  bag = static_cast<uint8_t>(r.readUnsignedByte());
  r.readByte();  // carries nothing
  cx = r.readShort();
  cy = r.readShort();
  eff5BuffHp = r.readShort();
  eff5BuffMp = r.readShort();
  effects.clear();
  // The count is read once, as a signed byte: 3 gives three entries, while 0 or a negative such as
  // -1 gives none.
  for (int n = r.readByte(); n > 0; --n) {
    EffectEntry e;
    e.templateId = r.readByte();
    e.timeStart = r.readInt();
    e.timeLenght = r.readInt();
    e.param = r.readShort();
    effects.push_back(e);
  }
}

void CharacterRecord::write(myWriter& w, LongWidth width) const {
  w.writeByte(clevel);
  w.writeBoolean(isInvisiblez);
  w.writeByte(cTypePk);
  w.writeByte(nClass);
  w.writeByte(cgender);
  w.writeShort(head);
  w.writeUTF(cName);
  writeLongStar(w, cHP, width);
  writeLongStar(w, cHPFull, width);
  w.writeShort(body);
  w.writeShort(leg);
  w.writeByte(bag);
  // Fills the place of the byte that read skips; without it cx and the fields behind it would be
  // read one byte off.
  w.writeByte(0);
  w.writeShort(cx);
  w.writeShort(cy);
  w.writeShort(eff5BuffHp);
  w.writeShort(eff5BuffMp);
  writeByteCount(w, effects.size(), "character effects");
  for (const auto& e : effects) {
    w.writeByte(e.templateId);
    w.writeInt(e.timeStart);
    w.writeInt(e.timeLenght);
    w.writeShort(e.param);
  }
}

void CharacterEnter::read(myReader& r, LongWidth width) {
  charId = r.readInt();
  clanId = r.readInt();
  record.read(r, width);
  arrival = r.readByte();
  transformation = r.readByte();
  mount = r.readShort();
  flag = r.readByte();
  fused = r.readByte();
  aura = r.readShort();
  setItemEffect = r.readByte();
  hat = r.readShort();
  // Presence is told only by a byte being left, so this field has to stay last. When it is absent
  // greenTick becomes 0, so a reused struct keeps no old value.
  hasGreenTick = r.available() >= 1;
  greenTick = hasGreenTick ? r.readByte() : 0;
}

void CharacterEnter::write(myWriter& w, LongWidth width) const {
  w.writeInt(charId);
  w.writeInt(clanId);
  record.write(w, width);
  w.writeByte(arrival);
  w.writeByte(transformation);
  w.writeShort(mount);
  w.writeByte(flag);
  w.writeByte(fused);
  w.writeShort(aura);
  w.writeByte(setItemEffect);
  w.writeShort(hat);
  if (hasGreenTick) w.writeByte(greenTick);
}

void CharacterRefresh::read(myReader& r, LongWidth width) {
  charId = r.readInt();
  clanId = r.readInt();
  record.read(r, width);
  aura = r.readShort();
  setItemEffect = r.readByte();
  hat = r.readShort();
}

void CharacterRefresh::write(myWriter& w, LongWidth width) const {
  w.writeInt(charId);
  w.writeInt(clanId);
  record.write(w, width);
  w.writeShort(aura);
  w.writeByte(setItemEffect);
  w.writeShort(hat);
}

}  // namespace kvo::messages
