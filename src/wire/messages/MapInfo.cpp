/*
 * Moves the map structs to and from a byte stream whose fields carry no tags or names, so the
 * order of statements is the format. MapEntry and MapGridAnswer handle their own leading fields,
 * delegate the middle to MapInfo, then finish with the isMapDouble byte. MapInfo in turn runs its
 * lists through the entry helpers in the unnamed namespace. A reader and its writer must change
 * together: one field added, dropped or resized on one side shifts everything after it. The
 * LongWidth passed down from the top affects only the monsters' hp and maxHp.
 */
#include "wire/messages/MapInfo.h"

namespace kvo::messages {

namespace {

ExitEntry readExit(myReader& r) {
  ExitEntry e;
  e.minX = r.readShort();
  e.minY = r.readShort();
  e.maxX = r.readShort();
  e.maxY = r.readShort();
  e.isEnter = r.readBool();
  e.isOffline = r.readBool();
  e.name = r.readUTF();
  return e;
}

void writeExit(myWriter& w, const ExitEntry& e) {
  w.writeShort(e.minX);
  w.writeShort(e.minY);
  w.writeShort(e.maxX);
  w.writeShort(e.maxY);
  w.writeBoolean(e.isEnter);
  w.writeBoolean(e.isOffline);
  w.writeUTF(e.name);
}

// The width must be the one the sender used. It sets the size of hp and maxHp, so a mismatch
// misplaces the rest of this monster and whatever follows it.
MobEntry readMob(myReader& r, LongWidth width) {
  MobEntry m;
  m.isDisable = r.readBool();
  m.isDontMove = r.readBool();
  m.isFire = r.readBool();
  m.isIce = r.readBool();
  m.isWind = r.readBool();
  // Read unsigned so that ids above 127 survive: the byte 0xC8 becomes 200, not -56.
  m.templateId = static_cast<uint8_t>(r.readUnsignedByte());
  m.sys = r.readByte();
  m.hp = readLongStar(r, width);
  m.level = r.readByte();
  m.maxHp = readLongStar(r, width);
  m.pointx = r.readShort();
  m.pointy = r.readShort();
  m.status = r.readByte();
  m.levelBoss = r.readByte();
  m.isBoss = r.readBool();
  return m;
}

void writeMob(myWriter& w, const MobEntry& m, LongWidth width) {
  // The order inside the braces is the wire order and has to match the five readBool calls in
  // readMob.
  for (bool flag : {m.isDisable, m.isDontMove, m.isFire, m.isIce, m.isWind}) w.writeBoolean(flag);
  w.writeByte(m.templateId);
  w.writeByte(m.sys);
  writeLongStar(w, m.hp, width);
  w.writeByte(m.level);
  writeLongStar(w, m.maxHp, width);
  w.writeShort(m.pointx);
  w.writeShort(m.pointy);
  w.writeByte(m.status);
  w.writeByte(m.levelBoss);
  w.writeBoolean(m.isBoss);
}

NpcEntry readNpc(myReader& r) {
  NpcEntry n;
  n.status = r.readByte();
  n.cx = r.readShort();
  n.cy = r.readShort();
  n.templateId = static_cast<uint8_t>(r.readUnsignedByte());
  n.avatar = r.readShort();
  return n;
}

void writeNpc(myWriter& w, const NpcEntry& n) {
  w.writeByte(n.status);
  w.writeShort(n.cx);
  w.writeShort(n.cy);
  w.writeByte(n.templateId);
  w.writeShort(n.avatar);
}

GroundItemEntry readGroundItem(myReader& r) {
  GroundItemEntry g;
  g.itemMapID = r.readShort();
  g.templateId = r.readShort();
  g.x = r.readShort();
  g.y = r.readShort();
  g.playerId = r.readInt();
  // The entry's length depends on playerId, so that field has to be read first: 12 bytes normally,
  // 14 when it is WITH_RADIUS. Without a radius, r keeps its default 0.
  if (g.playerId == GroundItemEntry::WITH_RADIUS) g.r = r.readShort();
  return g;
}

void writeGroundItem(myWriter& w, const GroundItemEntry& g) {
  w.writeShort(g.itemMapID);
  w.writeShort(g.templateId);
  w.writeShort(g.x);
  w.writeShort(g.y);
  w.writeInt(g.playerId);
  // Same condition as in readGroundItem. An r set on an item with another playerId is not sent and
  // reads back as 0.
  if (g.playerId == GroundItemEntry::WITH_RADIUS) w.writeShort(g.r);
}

}  // namespace

// Each list is cleared before it is filled, so an object can be read into again without keeping
// entries of the previous map.
void MapInfo::read(myReader& r, LongWidth width) {
  cx = r.readShort();
  cy = r.readShort();
  exits.clear();
  // The count is read once, in the loop's initializer, and n only counts down. A count of 0
  // consumes no entry bytes.
  for (int n = r.readUnsignedByte(); n > 0; --n) exits.push_back(readExit(r));
  mobs.clear();
  for (int n = r.readUnsignedByte(); n > 0; --n) mobs.push_back(readMob(r, width));
  npcs.clear();
  for (int n = r.readUnsignedByte(); n > 0; --n) npcs.push_back(readNpc(r));
  items.clear();
  for (int n = r.readUnsignedByte(); n > 0; --n) items.push_back(readGroundItem(r));
  bgItems.clear();
  // This count is a signed short, unlike the four above; zero or a negative value leaves the list
  // empty.
  for (int n = r.readShort(); n > 0; --n) {
    BgItemEntry b;
    b.templateId = r.readShort();
    b.x = r.readShort();
    b.y = r.readShort();
    bgItems.push_back(b);
  }
  effects.clear();
  for (int n = r.readShort(); n > 0; --n) {
    // The key gets its own statement because C++ does not fix the order in which call arguments
    // are evaluated. With both reads inside emplace_back, the value could be taken from the stream
    // before the key.
    std::string key = r.readUTF();
    effects.emplace_back(std::move(key), r.readUTF());
  }
  bgType = r.readByte();
  teleport3 = r.readByte();
}

void MapInfo::write(myWriter& w, LongWidth width) const {
  w.writeShort(cx);
  w.writeShort(cy);
  writeUByteCount(w, exits.size(), "exits");
  for (const auto& e : exits) writeExit(w, e);
  writeUByteCount(w, mobs.size(), "monsters");
  for (const auto& m : mobs) writeMob(w, m, width);
  writeUByteCount(w, npcs.size(), "NPCs");
  for (const auto& n : npcs) writeNpc(w, n);
  writeUByteCount(w, items.size(), "ground items");
  for (const auto& g : items) writeGroundItem(w, g);
  writeShortCount(w, bgItems.size(), "background items");
  for (const auto& b : bgItems) {
    w.writeShort(b.templateId);
    w.writeShort(b.x);
    w.writeShort(b.y);
  }
  writeShortCount(w, effects.size(), "map effects");
  for (const auto& [key, value] : effects) {
    w.writeUTF(key);
    w.writeUTF(value);
  }
  w.writeByte(bgType);
  w.writeByte(teleport3);
}

void MapEntry::read(myReader& r, LongWidth width) {
  mapID = static_cast<uint8_t>(r.readUnsignedByte());
  planetID = r.readByte();
  tileID = r.readByte();
  bgID = r.readByte();
  typeMap = r.readByte();
  mapName = r.readUTF();
  zoneID = r.readByte();
  info.read(r, width);
  // Any nonzero byte counts as true, and write sends true as 1, so a received 2 goes out again as
  // 1.
  isMapDouble = r.readByte() != 0;
}

void MapEntry::write(myWriter& w, LongWidth width) const {
  w.writeByte(mapID);
  w.writeByte(planetID);
  w.writeByte(tileID);
  w.writeByte(bgID);
  w.writeByte(typeMap);
  w.writeUTF(mapName);
  w.writeByte(zoneID);
  info.write(w, width);
  w.writeByte(isMapDouble ? 1 : 0);
}

// The parameter is called lw here because the name width would hide the member holding the grid's
// width.
void MapGridAnswer::read(myReader& r, LongWidth lw) {
  width = static_cast<uint8_t>(r.readUnsignedByte());
  height = static_cast<uint8_t>(r.readUnsignedByte());
  const int count = width * height;
  // A cell takes one byte, so the product is the least the payload must still hold: 20 x 15 needs
  // 300 bytes. The largest product, 255 x 255 = 65025, fits an int. The bytes of the map
  // information are not part of this check.
  if (count > r.available())
    throw StreamError("map grid " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                      std::to_string(count) + " bytes, only " + std::to_string(r.available()) + " sent");
  cells.resize(static_cast<size_t>(count));
  // Cells lie row by row, so column x of row y is at y * width + x; in a grid 3 wide, column 1 of
  // row 2 is cells[7].
  for (auto& cell : cells) cell = static_cast<uint8_t>(r.readUnsignedByte());
  info.read(r, lw);
  isMapDouble = r.readByte() != 0;
}

void MapGridAnswer::write(myWriter& w, LongWidth lw) const {
  // The cells go out without a count of their own, and the reader derives it from width and
  // height. A mismatch would make it take map information for cells or the reverse, so it is
  // refused before the first byte is written.
  if (cells.size() != static_cast<size_t>(width) * height)
    throw StreamError("map grid " + std::to_string(width) + "x" + std::to_string(height) + " has " +
                      std::to_string(cells.size()) + " cells");
  w.writeByte(width);
  w.writeByte(height);
  for (uint8_t cell : cells) w.writeByte(cell);
  info.write(w, lw);
  w.writeByte(isMapDouble ? 1 : 0);
}

}  // namespace kvo::messages
