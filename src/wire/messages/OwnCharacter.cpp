/*
 * Reads and writes the character record and the stats as flat sequences of fields, where position
 * alone tells what a value is. OwnCharacter has a fixed order with counted lists in between, and
 * its three item lists share readList and writeList. OwnStats ends in optional fields that are
 * recognised only by how many bytes remain, so it must be the last thing in its payload. Its
 * writer therefore refuses combinations that the reader would take apart differently.
 */
#include "wire/messages/OwnCharacter.h"

namespace kvo::messages {

namespace {

// The count byte is consumed while the arguments are evaluated, before readItemRecords takes the
// first record.
std::vector<ItemRecord> readList(myReader& r, OptionCount options) {
  return readItemRecords(r, r.readByte(), options);
}

void writeList(myWriter& w, const std::vector<ItemRecord>& items, OptionCount options, const char* what) {
  writeByteCount(w, items.size(), what);
  writeItemRecords(w, items, options);
}

}  // namespace

// The whole object is reset first because skills and headAvatars are only appended to; without
// that, a second read would add to the old entries.
void OwnCharacter::read(myReader& r) {
  *this = {};
  charID = r.readInt();
  ctaskId = r.readByte();
  cgender = r.readByte();
  head = r.readShort();
  cName = r.readUTF();
  cPk = r.readByte();
  cTypePk = r.readByte();
  cPower = r.readLong();
  eff5BuffHp = r.readShort();
  eff5BuffMp = r.readShort();
  nClass = r.readByte();
  for (int n = r.readByte(); n > 0; --n) skills.push_back(r.readShort());
  xu = r.readLong();
  luongKhoa = r.readInt();
  luong = r.readInt();
  // Body items use unsigned option counts, bag and box items signed ones. The calls in write have
  // to pair the same list with the same OptionCount.
  body = readList(r, OptionCount::Unsigned);
  bag = readList(r, OptionCount::Signed);
  box = readList(r, OptionCount::Signed);
  for (int n = r.readShort(); n > 0; --n) {
    // Read into a variable first, since the order of two reads within one argument list is not
    // fixed and the pair could come out swapped.
    const int16_t h = r.readShort();
    headAvatars.emplace_back(h, r.readShort());
  }
  infoHead = r.readShort();
  infoBody = r.readShort();
  infoLeg = r.readShort();
  // Only 1 means true here; 0 and any other value read as false.
  fused = r.readByte() == 1;
  serverSeconds = r.readInt();
  newMember = r.readByte() == 1;
  aura = r.readShort();
  setItemEffect = r.readByte();
  hat = r.readShort();
}

void OwnCharacter::write(myWriter& w) const {
  w.writeInt(charID);
  w.writeByte(ctaskId);
  w.writeByte(cgender);
  w.writeShort(head);
  w.writeUTF(cName);
  w.writeByte(cPk);
  w.writeByte(cTypePk);
  writeLong(w, cPower);
  w.writeShort(eff5BuffHp);
  w.writeShort(eff5BuffMp);
  w.writeByte(nClass);
  writeByteCount(w, skills.size(), "skills");
  for (int16_t s : skills) w.writeShort(s);
  writeLong(w, xu);
  w.writeInt(luongKhoa);
  w.writeInt(luong);
  writeList(w, body, OptionCount::Unsigned, "body items");
  writeList(w, bag, OptionCount::Signed, "bag items");
  writeList(w, box, OptionCount::Signed, "box items");
  writeShortCount(w, headAvatars.size(), "head avatars");
  for (const auto& [h, avatar] : headAvatars) {
    w.writeShort(h);
    w.writeShort(avatar);
  }
  w.writeShort(infoHead);
  w.writeShort(infoBody);
  w.writeShort(infoLeg);
  w.writeByte(fused ? 1 : 0);
  w.writeInt(serverSeconds);
  w.writeByte(newMember ? 1 : 0);
  w.writeShort(aura);
  w.writeByte(setItemEffect);
  w.writeShort(hat);
}

void OwnStats::read(myReader& r, LongWidth width) {
  // The pointers let one loop fill seven members; their order in the braces is the wire order,
  // repeated in write.
  for (int64_t* v : {&cHPGoc, &cMPGoc, &cDamGoc, &cHPFull, &cMPFull, &cHP, &cMP}) *v = readLongStar(r, width);
  cspeedGoc = r.readByte();
  hpFrom1000TiemNang = r.readByte();
  mpFrom1000TiemNang = r.readByte();
  damFrom1000TiemNang = r.readByte();
  cDamFull = readLongStar(r, width);
  cDefull = r.readInt();
  cCriticalFull = r.readByte();
  cTiemNang = r.readLong();
  expForOneAdd.reset();
  cDefGoc.reset();
  cCriticalGoc.reset();
  if (r.available() >= 2) expForOneAdd = r.readShort();
  // Measured after expForOneAdd is gone. With 7 bytes at the tail, 2 go to expForOneAdd and 5 are
  // left: an int and a byte. With 5 at the tail, 3 are left: a short and a byte.
  const int left = r.available();
  if (left >= 5)
    cDefGoc = r.readInt();
  else if (left >= 3)
    cDefGoc = r.readShort();
  // left still holds the amount from before cDefGoc. Both branches above take at least one byte
  // less than they require, so a byte remains for this read.
  if (left >= 1) cCriticalGoc = r.readByte();
}

void OwnStats::write(myWriter& w, LongWidth width) const {
  // For example, cDefGoc and cCriticalGoc alone make 5 bytes: the reader would give 2 to
  // expForOneAdd and read the other 3 as a short and a byte. The check comes before any output.
  if (cDefGoc && !(expForOneAdd && cCriticalGoc))
    throw StreamError("own stats: cDefGoc travels only after expForOneAdd and with cCriticalGoc");
  for (int64_t v : {cHPGoc, cMPGoc, cDamGoc, cHPFull, cMPFull, cHP, cMP}) writeLongStar(w, v, width);
  w.writeByte(cspeedGoc);
  w.writeByte(hpFrom1000TiemNang);
  w.writeByte(mpFrom1000TiemNang);
  w.writeByte(damFrom1000TiemNang);
  writeLongStar(w, cDamFull, width);
  w.writeInt(cDefull);
  w.writeByte(cCriticalFull);
  writeLong(w, cTiemNang);
  if (expForOneAdd) w.writeShort(*expForOneAdd);
  // Written as an int even if it arrived as a short, so a 5-byte tail goes out again as 7 bytes
  // with the same values.
  if (cDefGoc) w.writeInt(*cDefGoc);
  if (cCriticalGoc) w.writeByte(*cCriticalGoc);
}

}  // namespace kvo::messages
