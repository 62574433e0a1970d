#pragma once
// The game data of assets/gamedata.json (embedded at build time): templates of NPCs,
// monsters, skills and items, the character parts, and the six tables of the game data
// download. The local server sends it; the asset generator draws a picture for every
// small image it names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/messages/GameDataParts.h"
#include "world/formats/GameDataTables.h"

namespace kvo::formats {

// The templates are kept as they travel in the game data (-28/6, -28/7, -28/8), so the
// server sends them as they are; a template's id is its position in its list.
using NpcTemplate = messages::NpcTemplateEntry;
using MobTemplate = messages::MobTemplateEntry;
using SkillLevel = messages::SkillLevel;
using SkillTemplate = messages::SkillTemplateEntry;
using CharClass = messages::ClassEntry;
using ItemOptionTemplate = messages::ItemOptionTemplateEntry;
using ItemTemplate = messages::ItemTemplateEntry;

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
