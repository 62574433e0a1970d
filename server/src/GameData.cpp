#include "GameData.h"

#include "Payload.h"

namespace kvo::server {

namespace {

using namespace formats;

// A version 1 to 126 from the bytes that follow the version byte at versionAt.
int8_t versionOf(const ByteArray& payload, size_t versionAt) {
  uint32_t h = 2166136261u;
  for (size_t i = versionAt + 1; i < payload.size(); ++i) h = (h ^ static_cast<uint8_t>(payload[i])) * 16777619u;
  return static_cast<int8_t>(1 + h % 126);
}

// Writes the payload with a placeholder version, then fills in the version of its bytes.
template <typename Body>
ByteArray versioned(int sub, int8_t& version, Body body) {
  myWriter w;
  if (sub >= 0) w.writeByte(sub);
  const size_t at = static_cast<size_t>(w.posWrite);
  w.writeByte(0);
  body(w);
  ByteArray payload = payloadOf(w);
  version = versionOf(payload, at);
  payload[at] = version;
  return payload;
}

void writeItemTemplate(myWriter& w, const ItemTemplate& t) {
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

GameData::GameData(const WorldData& world, const GameContent& c) {
  gameData_ = versioned(-1, vsData_, [&c](myWriter& w) {
    const auto& t = c.tables;
    for (const auto& block : {encodeDarts(t.darts), encodeArrows(t.arrows), encodeEffects(t.effects),
                              encodeImages(t.images), encodeParts(t.parts), encodeSkillPaints(t.skillPaints)})
      writeBlock(w, block);
  });

  mapTemplates_ = versioned(6, vsMap_, [&world, &c](myWriter& w) {
    w.writeByte(static_cast<int>(world.names().size()));
    for (const auto& name : world.names()) w.writeUTF(name);
    w.writeByte(static_cast<int>(c.npcTemplates.size()));
    for (const auto& n : c.npcTemplates) {
      w.writeUTF(n.name);
      w.writeShort(n.head);
      w.writeShort(n.body);
      w.writeShort(n.leg);
      w.writeByte(static_cast<int>(n.menu.size()));
      for (const auto& row : n.menu) {
        w.writeByte(static_cast<int>(row.size()));
        for (const auto& col : row) w.writeUTF(col);
      }
    }
    w.writeByte(static_cast<int>(c.mobTemplates.size()));
    for (const auto& m : c.mobTemplates) {
      w.writeByte(m.type);
      w.writeUTF(m.name);
      w.writeInt(m.hp);
      w.writeByte(m.rangeMove);
      w.writeByte(m.speed);
      w.writeByte(m.dartType);
    }
  });

  skills_ = versioned(7, vsSkill_, [&c](myWriter& w) {
    w.writeByte(static_cast<int>(c.skillOptions.size()));
    for (const auto& o : c.skillOptions) w.writeUTF(o);
    w.writeByte(static_cast<int>(c.classes.size()));
    for (const auto& cls : c.classes) {
      w.writeUTF(cls.name);
      w.writeByte(static_cast<int>(cls.skills.size()));
      for (const auto& s : cls.skills) {
        w.writeByte(s.id);
        w.writeUTF(s.name);
        w.writeByte(s.maxPoint);
        w.writeByte(s.manaUseType);
        w.writeByte(s.type);
        w.writeShort(s.iconId);
        w.writeUTF(s.damInfo);
        w.writeUTF(s.description);
        w.writeByte(static_cast<int>(s.levels.size()));
        for (const auto& l : s.levels) {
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
      }
    }
  });

  // One version for the four item parts: derived from all of them together.
  const auto first = static_cast<size_t>(c.itemRangeFirst);
  auto itemPart = [&c, first](int kind) {
    myWriter w;
    w.writeByte(8);
    w.writeByte(0);  // version, filled in below
    w.writeByte(kind);
    if (kind == 0) {
      w.writeByte(static_cast<int>(c.itemOptions.size()));
      for (const auto& o : c.itemOptions) {
        w.writeUTF(o.name);
        w.writeByte(o.type);
      }
    } else if (kind == 1) {
      w.writeShort(static_cast<int>(first));
      for (size_t i = 0; i < first; ++i) writeItemTemplate(w, c.items[i]);
    } else if (kind == 2) {
      w.writeShort(static_cast<int>(first));
      w.writeShort(static_cast<int>(c.items.size()));
      for (size_t i = first; i < c.items.size(); ++i) writeItemTemplate(w, c.items[i]);
    } else {
      w.writeShort(static_cast<int>(c.headTable.size()));
      for (const auto& row : c.headTable) {
        w.writeByte(static_cast<int>(row.size()));
        for (int16_t h : row) w.writeShort(h);
      }
    }
    return payloadOf(w);
  };
  items_ = {itemPart(0), itemPart(1), itemPart(100), itemPart(2)};
  ByteArray all;
  for (const auto& part : items_) all.insert(all.end(), part.begin() + 2, part.end());
  all.insert(all.begin(), 0);
  vsItem_ = versionOf(all, 0);
  for (auto& part : items_) part[1] = vsItem_;

  const auto sets = encodeTileSets(WorldData::tileSets());
  tileSets_.assign(sets.begin(), sets.end());
}

}  // namespace kvo::server
