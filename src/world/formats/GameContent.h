#pragma once
// The game data of assets/gamedata.json (embedded at build time): templates of NPCs,
// monsters, skills and items, the character parts, and the six tables of the game data
// download. The local server sends it; the asset generator draws a picture for every
// small image it names.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/messages/GameDataParts.h"
#include "world/formats/GameDataTables.h"

namespace kvo::formats {

// The templates are kept as they travel in the game data (-28/6, -28/7, -28/8), so the
// server sends them as they are; a template's id is its position in its list (items name
// their id in the file; the ids between them are unused entries, see isItem).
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

// What the server alone knows of an item template: the options a new item of it carries
// (a restorative's "Hồi #% HP" and "Hồi #% KI") and how many make one bag slot.
struct ItemRules {
  std::vector<std::pair<uint8_t, uint16_t>> options;  // option template id, param
  int32_t maxStack = 1;
  // Using one starts a timed effect this long (0: not a timed item); the effect carries the
  // template's icon id, which is how the client matches it to the item.
  int32_t effectSeconds = 0;
};

// One entry of a shop: the item and its price. Shops of type 0 take gold and gems (either may
// be 0: not sold for it); shops of type 3 take `price` of a special currency, the item
// template `currency` (gold and gems count from the money, anything else from the bag).
struct ShopEntry {
  int16_t item = 0;
  int32_t gold = 0, gems = 0;
  int16_t currency = -1;
  int32_t price = 0;
};
struct ShopTab {
  std::string name;  // a line break splits the caption in two
  std::vector<ShopEntry> items;
};
inline constexpr int8_t SHOP_MONEY = 0, SHOP_SPECIAL = 3;
struct Shop {
  int npc = 0;          // the NPC template whose menu offers it
  std::string caption;  // its entry in that menu
  int8_t type = SHOP_MONEY;
  std::vector<ShopTab> tabs;
  // The entry selling that item, or null.
  const ShopEntry* entry(int16_t item) const;
};

// A boss: a strong fighter of the server's own that appears on a timer on one of its maps (in
// turn), in a fixed zone, and comes back a while after it was beaten.
struct BossKind {
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  int64_t hp = 1, damage = 0, power = 0;
  std::vector<int> maps;
  int zone = 0;
  int firstSeconds = 60, respawnSeconds = 300;
  std::vector<int16_t> drops;  // one ground item each when it is beaten (gold: the drop table's amount)
};

// What a monster kind does in a fight beyond its template: the damage of one of its hits.
struct MobFight {
  int64_t damage = 0;
};

// What a dying monster may leave: one item of these templates, or gold in [goldMin, goldMax]
// when the template is gold (type 9).
struct DropTable {
  std::vector<int16_t> templates;
  int32_t goldMin = 1, goldMax = 1;
};

// One step of a quest: talk to an NPC of that template, or kill `count` monsters of that
// template; `maps` names the map it happens on for each gender (the hint and the text).
struct TaskStep {
  std::string text;
  std::string info;  // a line more for the quest panel
  std::string say;   // what the NPC of a talk says once it is done
  int npc = -1;      // talk to this NPC template
  int mob = -1;      // or kill monsters of this template
  int16_t count = 0; // how many (kills)
  std::vector<int16_t> maps;  // by gender
};

// A quest as the server hands it out: the steps in order and what finishing them brings.
struct TaskTemplate {
  int16_t id = 0;
  std::string name, details;
  std::vector<TaskStep> steps;
  int64_t rewardGold = 0;
  std::vector<std::pair<int16_t, int32_t>> rewardItems;  // template id, quantity
};

// A small image the tables refer to, with what it shows (for the placeholder picture).
struct IconInfo {
  enum class Kind { Head, Body, Leg, Item, Effect, Dart, Arrow, Skill, SkillFrameGround, SkillFrameAir };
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
  std::vector<MobFight> mobFight;  // by monster template id
  std::vector<std::string> skillOptions;
  std::vector<CharClass> classes;
  std::vector<ItemOptionTemplate> itemOptions;
  std::vector<ItemTemplate> items;  // by id; unused ids hold an empty template
  std::vector<ItemRules> itemRules;  // by item id
  int itemRangeFirst = 0;  // items from here on travel as the range part of the item data
  std::vector<std::vector<int16_t>> headTable;
  std::vector<CharacterLook> characters;
  int mobsPerMap = 0, groundItemsPerMap = 0;
  std::vector<int16_t> groundItemTemplates;
  DropTable drops;
  std::vector<Shop> shops;
  std::vector<BossKind> bosses;
  GameDataTables tables;
  std::vector<IconInfo> icons;
  std::vector<TaskTemplate> tasks;  // by id order; the first is every new character's

  const CharacterLook& look(int gender) const;
  // True when id is a head part (a hair a new character may choose).
  bool isHead(int id) const;
  // True when id names an item template of the file (not an unused id between them).
  bool isItem(int id) const;
  // The skill template of that id in any class, or null.
  const SkillTemplate* skill(int templateId) const;
  // The quest of that id, or null.
  const TaskTemplate* task(int id) const;
};

}  // namespace kvo::formats
