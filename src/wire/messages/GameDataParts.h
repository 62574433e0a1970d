#pragma once
// The versioned game data the server sends after login: the six tables (-87), the map
// templates (-28/6), the skill templates (-28/7) and the item data (-28/8). The -28 parts
// start after their sub-command byte, with their version byte; the client stores each of
// them whole as a record, from that byte on.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// -87: version (byte), then six blocks: dart, arrow, effect, image, part and skill-paint
// tables (their inner formats: world/formats/GameDataTables.h).
struct GameDataBlocks {
  int8_t version = 0;
  ByteArray darts, arrows, effects, images, parts, skillPaints;

  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GameDataBlocks&) const = default;
};

// name (text), head, body, leg (shorts), menu: rows (byte count), each a byte count of texts.
struct NpcTemplateEntry {
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  std::vector<std::vector<std::string>> menu;
  bool operator==(const NpcTemplateEntry&) const = default;
};

// type (byte), name (text), hp (int), rangeMove, speed, dartType (bytes).
struct MobTemplateEntry {
  int8_t type = 0;
  std::string name;
  int32_t hp = 0;
  int8_t rangeMove = 0, speed = 0, dartType = 0;
  bool operator==(const MobTemplateEntry&) const = default;
};

// -28/6: version (byte); map names (ubyte count); NPC templates (byte count; id = position);
// monster templates (byte count; id = position).
struct MapTemplates {
  int8_t version = 0;
  std::vector<std::string> mapNames;
  std::vector<NpcTemplateEntry> npcTemplates;
  std::vector<MobTemplateEntry> mobTemplates;

  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MapTemplates&) const = default;
};

// id (short), point (byte), powerRequire (long), manaUse (short), coolDown (int), dx, dy
// (shorts), maxFight (byte), damage, price (shorts), moreInfo (text).
struct SkillLevel {
  int16_t id = 0;
  int8_t point = 0;
  int64_t powerRequire = 0;
  int16_t manaUse = 0;
  int32_t coolDown = 0;
  int16_t dx = 0, dy = 0;
  int8_t maxFight = 0;
  int16_t damage = 0, price = 0;
  std::string moreInfo;
  bool operator==(const SkillLevel&) const = default;
};

// id (byte), name (text), maxPoint, manaUseType, type (bytes), iconId (short), damInfo,
// description (texts), levels (byte count).
struct SkillTemplateEntry {
  int8_t id = 0;
  std::string name;
  int8_t maxPoint = 0, manaUseType = 0, type = 0;
  int16_t iconId = 0;
  std::string damInfo, description;
  std::vector<SkillLevel> levels;
  bool operator==(const SkillTemplateEntry&) const = default;
};

// name (text), skill templates (byte count).
struct ClassEntry {
  std::string name;
  std::vector<SkillTemplateEntry> skills;
  bool operator==(const ClassEntry&) const = default;
};

// -28/7: version (byte); skill option names (byte count); classes (byte count; class id =
// position).
struct SkillTemplates {
  int8_t version = 0;
  std::vector<std::string> skillOptions;
  std::vector<ClassEntry> classes;

  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const SkillTemplates&) const = default;
};

// name (text), type (byte).
struct ItemOptionTemplateEntry {
  std::string name;
  int8_t type = 0;
  bool operator==(const ItemOptionTemplateEntry&) const = default;
};

// type, gender (bytes), name, description (texts), level (byte), strRequire (int), iconID,
// part (shorts), isUpToUp (bool).
struct ItemTemplateEntry {
  int8_t type = 0, gender = 0;
  std::string name, description;
  int8_t level = 0;
  int32_t strRequire = 0;
  int16_t iconID = 0, part = -1;
  bool isUpToUp = false;
  bool operator==(const ItemTemplateEntry&) const = default;
};

// -28/8: version (byte), kind (byte), then by kind:
//   0 (KIND_OPTIONS)   option templates: ubyte count (id = position);
//   1 (KIND_TEMPLATES) item templates from id 0: short count;
//   2 (KIND_RANGE)     item templates of ids first (short) to end (short, exclusive);
//   100 (KIND_HEAD_2FR) the two-frame head table: short count; each a byte count of shorts.
// Any other kind carries nothing more.
struct ItemData {
  static constexpr int8_t KIND_OPTIONS = 0, KIND_TEMPLATES = 1, KIND_RANGE = 2, KIND_HEAD_2FR = 100;
  int8_t version = 0;
  int8_t kind = KIND_OPTIONS;
  std::vector<ItemOptionTemplateEntry> options;  // KIND_OPTIONS
  int16_t first = 0;                             // KIND_RANGE: id of templates[0]
  std::vector<ItemTemplateEntry> templates;      // KIND_TEMPLATES, KIND_RANGE
  std::vector<std::vector<int16_t>> head2Fr;     // KIND_HEAD_2FR

  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ItemData&) const = default;
};

}  // namespace kvo::messages
