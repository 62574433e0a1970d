#pragma once
// The game data of assets/gamedata.json (embedded at build time): templates of NPCs,
// monsters, skills and items, the character parts, and the six tables of the game data
// download. The local server sends it; the asset generator draws a picture for every
// small image it names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/formats/GameDataTables.h"

namespace kvo::formats {

struct NpcTemplate {
  int id = 0;
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  std::vector<std::vector<std::string>> menu;
};

struct MobTemplate {
  int8_t type = 0;
  std::string name;
  int32_t hp = 0;
  int8_t rangeMove = 0, speed = 0, dartType = 0;
};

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
};

struct SkillTemplate {
  int8_t id = 0;
  std::string name;
  int8_t maxPoint = 0, manaUseType = 0, type = 0;
  int16_t iconId = 0;
  std::string damInfo, description;
  std::vector<SkillLevel> levels;
};

struct CharClass {
  std::string name;
  std::vector<SkillTemplate> skills;
};

struct ItemOptionTemplate {
  std::string name;
  int8_t type = 0;
};

struct ItemTemplate {
  int8_t type = 0, gender = 0;
  std::string name, description;
  int8_t level = 0;
  int32_t strRequire = 0;
  int16_t iconID = 0, part = -1;
  bool isUpToUp = false;
};

// The parts a new character of a gender wears.
struct CharacterLook {
  int gender = 0;
  int16_t head = 0, body = 0, leg = 0;
};

// A small image the tables refer to, with what it shows (for the placeholder picture).
struct IconInfo {
  enum class Kind { Head, Body, Leg, Item, Effect, Dart, Arrow, Skill };
  int16_t id = 0;
  Kind kind = Kind::Item;
  int16_t width = 0, height = 0;  // canvas units
};

class GameContent {
 public:
  // Throws FormatError naming the first bad entry.
  static GameContent parse(std::string_view json);
  static const GameContent& builtin();

  // Templates by id, gaps filled with plain villagers so the id is the position.
  std::vector<NpcTemplate> npcTemplates;
  std::vector<MobTemplate> mobTemplates;
  std::vector<std::string> skillOptions;
  std::vector<CharClass> classes;
  std::vector<ItemOptionTemplate> itemOptions;
  std::vector<ItemTemplate> items;
  int itemRangeFirst = 0;  // items from here on travel as the range part of the item data
  std::vector<std::vector<int16_t>> headTable;
  std::vector<CharacterLook> characters;
  int mobsPerMap = 0, groundItemsPerMap = 0;
  std::vector<int16_t> groundItemTemplates;
  GameDataTables tables;
  std::vector<IconInfo> icons;

  const CharacterLook& look(int gender) const;
  // True when id is a head part (a hair a new character may choose).
  bool isHead(int id) const;
};

}  // namespace kvo::formats
