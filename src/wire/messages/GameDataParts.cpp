/*
 * Converts the versioned game data between structs and payload bytes. The local helpers each
 * handle one entry and nest: a class holds skills, a skill holds levels, an NPC holds rows of
 * texts. The public methods handle the version byte first and then loop over the helpers, except
 * for the six tables, which pass through as whole blocks. Fields carry no tags, so a reader and
 * its writer must go through them in the same order and widths; a change to one needs the same
 * change in the other.
 */
#include "wire/messages/GameDataParts.h"

namespace kvo::messages {

namespace {

// The caller reads the count, because its width differs: map names use an unsigned byte, menu
// columns and skill options a signed one. A count of zero or below gives an empty list and reads
// nothing.
std::vector<std::string> readTexts(myReader& r, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(r.readUTF());
  return out;
}

// Sends no count, so the caller has to write it first, in the width its reader expects.
void writeTexts(myWriter& w, const std::vector<std::string>& texts) {
  for (const auto& t : texts) w.writeUTF(t);
}

NpcTemplateEntry readNpc(myReader& r) {
  NpcTemplateEntry t;
  t.name = r.readUTF();
  t.head = r.readShort();
  t.body = r.readShort();
  t.leg = r.readShort();
  // Each row starts with its own column count, so rows may differ in length: 2, then 1 and one
  // text, then 3 and three texts make a menu of two rows. A column count of 0 still adds an empty
  // row.
  for (int rows = r.readByte(); rows > 0; --rows) t.menu.push_back(readTexts(r, r.readByte()));
  return t;
}

void writeNpc(myWriter& w, const NpcTemplateEntry& t) {
  w.writeUTF(t.name);
  w.writeShort(t.head);
  w.writeShort(t.body);
  w.writeShort(t.leg);
  writeByteCount(w, t.menu.size(), "NPC menu rows");
  for (const auto& row : t.menu) {
    writeByteCount(w, row.size(), "NPC menu columns");
    writeTexts(w, row);
  }
}

MobTemplateEntry readMob(myReader& r) {
  MobTemplateEntry t;
  t.type = r.readByte();
  t.name = r.readUTF();
  t.hp = r.readInt();
  t.rangeMove = r.readByte();
  t.speed = r.readByte();
  t.dartType = r.readByte();
  return t;
}

void writeMob(myWriter& w, const MobTemplateEntry& t) {
  w.writeByte(t.type);
  w.writeUTF(t.name);
  w.writeInt(t.hp);
  w.writeByte(t.rangeMove);
  w.writeByte(t.speed);
  w.writeByte(t.dartType);
}

// The closing text makes the size of a level vary, so levels can only be read one after another,
// not found by offset.
SkillLevel readLevel(myReader& r) {
  SkillLevel l;
  l.id = r.readShort();
  l.point = r.readByte();
  l.powerRequire = r.readLong();
  l.manaUse = r.readShort();
  l.coolDown = r.readInt();
  l.dx = r.readShort();
  l.dy = r.readShort();
  l.maxFight = r.readByte();
  l.damage = r.readShort();
  l.price = r.readShort();
  l.moreInfo = r.readUTF();
  return l;
}

void writeLevel(myWriter& w, const SkillLevel& l) {
  w.writeShort(l.id);
  w.writeByte(l.point);
  writeLong(w, l.powerRequire);
  w.writeShort(l.manaUse);
  w.writeInt(l.coolDown);
  w.writeShort(l.dx);
  w.writeShort(l.dy);
  w.writeByte(l.maxFight);
  w.writeShort(l.damage);
  w.writeShort(l.price);
  w.writeUTF(l.moreInfo);
}

SkillTemplateEntry readSkill(myReader& r) {
  SkillTemplateEntry t;
  t.id = r.readByte();
  t.name = r.readUTF();
  t.maxPoint = r.readByte();
  t.manaUseType = r.readByte();
  t.type = r.readByte();
  t.iconId = r.readShort();
  t.damInfo = r.readUTF();
  t.description = r.readUTF();
  // The count is a signed byte, so at most 127 levels are read, and a negative count leaves the
  // list empty.
  for (int n = r.readByte(); n > 0; --n) t.levels.push_back(readLevel(r));
  return t;
}

void writeSkill(myWriter& w, const SkillTemplateEntry& t) {
  w.writeByte(t.id);
  w.writeUTF(t.name);
  w.writeByte(t.maxPoint);
  w.writeByte(t.manaUseType);
  w.writeByte(t.type);
  w.writeShort(t.iconId);
  w.writeUTF(t.damInfo);
  w.writeUTF(t.description);
  writeByteCount(w, t.levels.size(), "skill levels");
  for (const auto& l : t.levels) writeLevel(w, l);
}

// The record has no id; it follows from the place in ItemData::templates, which is why entries are
// appended in the order they arrive.
ItemTemplateEntry readItemTemplate(myReader& r) {
  ItemTemplateEntry t;
  t.type = r.readByte();
  t.gender = r.readByte();
  t.name = r.readUTF();
  t.description = r.readUTF();
  t.level = r.readByte();
  t.strRequire = r.readInt();
  t.iconID = r.readShort();
  t.part = r.readShort();
  t.isUpToUp = r.readBool();
  return t;
}

void writeItemTemplate(myWriter& w, const ItemTemplateEntry& t) {
  w.writeByte(t.type);
  w.writeByte(t.gender);
  w.writeUTF(t.name);
  w.writeUTF(t.description);
  w.writeByte(t.level);
  w.writeInt(t.strRequire);
  w.writeShort(t.iconID);
  w.writeShort(t.part);
  w.writeBoolean(t.isUpToUp);
}

}  // namespace

// Every member is assigned anew, so no reset is needed first, unlike in the read methods that
// append.
void GameDataBlocks::read(myReader& r) {
  version = r.readByte();
  // This list sets the wire order of the blocks and must match the one in write. All six have the
  // same type, so the compiler would not notice a swap.
  for (ByteArray* block : {&darts, &arrows, &effects, &images, &parts, &skillPaints}) *block = readBlock(r);
}

void GameDataBlocks::write(myWriter& w) const {
  w.writeByte(version);
  for (const ByteArray* block : {&darts, &arrows, &effects, &images, &parts, &skillPaints}) writeBlock(w, *block);
}

// The reset comes first because the loops append: reading twice into one object would otherwise
// keep the old entries in front and shift the ids, which are positions.
void MapTemplates::read(myReader& r) {
  *this = {};
  version = r.readByte();
  mapNames = readTexts(r, r.readUnsignedByte());
  for (int n = r.readByte(); n > 0; --n) npcTemplates.push_back(readNpc(r));
  for (int n = r.readByte(); n > 0; --n) mobTemplates.push_back(readMob(r));
}

void MapTemplates::write(myWriter& w) const {
  w.writeByte(version);
  writeUByteCount(w, mapNames.size(), "map names");
  writeTexts(w, mapNames);
  writeByteCount(w, npcTemplates.size(), "NPC templates");
  for (const auto& t : npcTemplates) writeNpc(w, t);
  writeByteCount(w, mobTemplates.size(), "monster templates");
  for (const auto& t : mobTemplates) writeMob(w, t);
}

void SkillTemplates::read(myReader& r) {
  *this = {};
  version = r.readByte();
  skillOptions = readTexts(r, r.readByte());
  for (int n = r.readByte(); n > 0; --n) {
    ClassEntry c;
    c.name = r.readUTF();
    for (int k = r.readByte(); k > 0; --k) c.skills.push_back(readSkill(r));
    // The entry is moved only once its skills are complete; c is not used afterwards.
    classes.push_back(std::move(c));
  }
}

void SkillTemplates::write(myWriter& w) const {
  w.writeByte(version);
  writeByteCount(w, skillOptions.size(), "skill options");
  writeTexts(w, skillOptions);
  writeByteCount(w, classes.size(), "classes");
  for (const auto& c : classes) {
    w.writeUTF(c.name);
    writeByteCount(w, c.skills.size(), "skill templates");
    for (const auto& s : c.skills) writeSkill(w, s);
  }
}

// The kind byte decides which list is filled. The reset leaves the other lists empty and first at
// 0, so nothing from an earlier read survives in them.
void ItemData::read(myReader& r) {
  *this = {};
  version = r.readByte();
  kind = r.readByte();
  switch (kind) {
    case KIND_OPTIONS:
      for (int n = r.readUnsignedByte(); n > 0; --n) {
        ItemOptionTemplateEntry o;
        o.name = r.readUTF();
        o.type = r.readByte();
        options.push_back(std::move(o));
      }
      break;
    case KIND_TEMPLATES:
      for (int n = r.readShort(); n > 0; --n) templates.push_back(readItemTemplate(r));
      break;
    case KIND_RANGE: {
      first = r.readShort();
      // The end is exclusive: first 100 and end 103 read the ids 100, 101 and 102. An end at or
      // below first reads no template.
      const int end = r.readShort();
      for (int id = first; id < end; ++id) templates.push_back(readItemTemplate(r));
      break;
    }
    case KIND_HEAD_2FR:
      for (int n = r.readShort(); n > 0; --n) {
        std::vector<int16_t> frames;
        for (int k = r.readByte(); k > 0; --k) frames.push_back(r.readShort());
        head2Fr.push_back(std::move(frames));
      }
      break;
    // An unknown kind is no error: version and kind are kept, and whatever follows stays unread.
    default:
      break;
  }
}

// Sends only the list that belongs to kind; entries held in the others are left out.
void ItemData::write(myWriter& w) const {
  w.writeByte(version);
  w.writeByte(kind);
  switch (kind) {
    case KIND_OPTIONS:
      writeUByteCount(w, options.size(), "item options");
      for (const auto& o : options) {
        w.writeUTF(o.name);
        w.writeByte(o.type);
      }
      break;
    case KIND_TEMPLATES:
      writeShortCount(w, templates.size(), "item templates");
      for (const auto& t : templates) writeItemTemplate(w, t);
      break;
    case KIND_RANGE: {
      // Summed in 64 bits, so that a long list cannot wrap before the check. With first 32766, one
      // template gives the end 32767 and passes, while two give 32768 and throw, as the end must
      // fit a signed short. By then version and kind are already in w.
      const int64_t end = first + static_cast<int64_t>(templates.size());
      if (end > INT16_MAX) throw StreamError("item templates: the range ends beyond id 32767");
      w.writeShort(first);
      w.writeShort(static_cast<int>(end));
      for (const auto& t : templates) writeItemTemplate(w, t);
      break;
    }
    case KIND_HEAD_2FR:
      writeShortCount(w, head2Fr.size(), "two-frame heads");
      for (const auto& frames : head2Fr) {
        writeByteCount(w, frames.size(), "head frames");
        for (int16_t f : frames) w.writeShort(f);
      }
      break;
    default:
      break;
  }
}

}  // namespace kvo::messages
