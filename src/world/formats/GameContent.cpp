/*
 * Turns the JSON game data into one GameContent, or throws FormatError at the first check that
 * fails. GameContent::parse runs the read helpers in a fixed order; each takes its lists from the
 * document and adds to the same GameContent, so later helpers can check references against what
 * earlier ones stored: quests, shops and bosses against the items, quest steps also against the
 * NPC and monster templates. At the end the images used by the finished tables and templates are
 * gathered into the icon list and the image table. The lookups scan the filled lists, and some of
 * them also serve the checks during parsing.
 */
#include "world/formats/GameContent.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "world/formats/WorldData.h"

namespace kvo::formats {

namespace {

using nlohmann::json;

// Items are stored at the index of their id, so this bound also limits the list: a highest id of
// 2000 means 2001 entries, however few of them are named.
constexpr int64_t MAX_ITEM_ID = 2000;

// Callers pass the list's name until the entry's own name has been read and then often that name,
// so an error can point at one item, skill or boss.
[[noreturn]] void bad(const std::string& where, const std::string& why) {
  throw FormatError("gamedata.json: " + where + ": " + why);
}

// Returns a reference into doc, so the document must outlive its use. contains comes first because
// the const operator[] needs an existing key; it is also false for a value that is not an object,
// which therefore ends in the same error.
const json& list(const json& doc, const char* key) {
  if (!doc.contains(key) || !doc[key].is_array()) bad(key, "missing list");
  return doc[key];
}

// A whole number field within [lo, hi].
template <typename T>
T num(const json& obj, const char* key, const std::string& where, int64_t lo = std::numeric_limits<T>::min(),
      int64_t hi = std::numeric_limits<T>::max()) {
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_number_integer()) bad(where, std::string("missing number \"") + key + "\"");
  // Read wide and compared before narrowing: 200 for an int8_t field is refused against 127
  // instead of wrapping to -56.
  const auto v = obj[key].get<int64_t>();
  if (v < lo || v > hi) bad(where, std::string("\"") + key + "\" out of range");
  return static_cast<T>(v);
}

// An empty string passes; callers that need a real name test for that themselves.
std::string text(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_string()) bad(where, std::string("missing text \"") + key + "\"");
  return obj[key].get<std::string>();
}

// Entries may come in any order: the list grows to the highest id seen and each template goes to
// its own index. A repeated id replaces the earlier entry.
void readNpcs(const json& doc, GameContent& c) {
  std::vector<NpcTemplate> byId;
  for (const auto& n : list(doc, "npcTemplates")) {
    NpcTemplate t;
    const auto id = static_cast<size_t>(num<int>(n, "id", "npcTemplates", 0, 127));
    t.name = text(n, "name", "npcTemplates");
    t.head = num<int16_t>(n, "head", t.name);
    t.body = num<int16_t>(n, "body", t.name);
    t.leg = num<int16_t>(n, "leg", t.name);
    // The menu may be left out. A column that is not a string makes get throw a JSON exception,
    // which parse turns into a FormatError.
    for (const auto& row : n.value("menu", json::array())) {
      std::vector<std::string> cols;
      for (const auto& col : row) cols.push_back(col.get<std::string>());
      t.menu.push_back(std::move(cols));
    }
    if (byId.size() <= id) byId.resize(id + 1);
    byId[id] = std::move(t);
  }
  // An empty name marks a gap. With only ids 0 and 3 in the file the list has four entries, and 1
  // and 2 become villagers numbered 1 and 2. An entry written with an empty name is treated the
  // same way.
  for (size_t id = 0; id < byId.size(); ++id)
    if (byId[id].name.empty()) {
      byId[id].name = "Dân làng " + std::to_string(id);
      byId[id].body = 10;
      byId[id].leg = 20;
    }
  c.npcTemplates = std::move(byId);
}

// Errors in a skill are reported under the class name until the skill's own name is read, and
// under the skill from then on. The skills and levels lists must be present but may be empty.
void readSkills(const json& doc, GameContent& c) {
  for (const auto& o : list(doc, "skillOptions")) c.skillOptions.push_back(o.get<std::string>());
  for (const auto& k : list(doc, "classes")) {
    CharClass cls;
    cls.name = text(k, "name", "classes");
    for (const auto& s : list(k, "skills")) {
      SkillTemplate t;
      t.id = num<int8_t>(s, "id", cls.name);
      t.name = text(s, "name", cls.name);
      t.maxPoint = num<int8_t>(s, "maxPoint", t.name);
      t.manaUseType = num<int8_t>(s, "manaUseType", t.name);
      t.type = num<int8_t>(s, "type", t.name);
      t.iconId = num<int16_t>(s, "icon", t.name);
      t.damInfo = text(s, "damInfo", t.name);
      t.description = text(s, "description", t.name);
      for (const auto& l : list(s, "levels")) {
        SkillLevel v;
        v.id = num<int16_t>(l, "id", t.name);
        v.point = num<int8_t>(l, "point", t.name);
        v.powerRequire = num<int64_t>(l, "power", t.name);
        v.manaUse = num<int16_t>(l, "mana", t.name);
        v.coolDown = num<int32_t>(l, "cooldown", t.name);
        v.dx = num<int16_t>(l, "dx", t.name);
        v.dy = num<int16_t>(l, "dy", t.name);
        v.maxFight = num<int8_t>(l, "maxTargets", t.name);
        v.damage = num<int16_t>(l, "damage", t.name);
        v.price = num<int16_t>(l, "price", t.name);
        v.moreInfo = text(l, "info", t.name);
        t.levels.push_back(std::move(v));
      }
      cls.skills.push_back(std::move(t));
    }
    c.classes.push_back(std::move(cls));
  }
  if (c.classes.size() != 3) bad("classes", "expected three classes");
}

// The options an item of the template is made with, as [option id, param] pairs.
ItemRules readItemRules(const json& i, const std::string& where, size_t optionCount) {
  ItemRules rules;
  for (const auto& o : i.value("options", json::array())) {
    if (!o.is_array() || o.size() != 2 || !o[0].is_number_integer() || !o[1].is_number_integer())
      bad(where, "an option is not [id, param]");
    const auto id = o[0].get<int64_t>(), param = o[1].get<int64_t>();
    // optionCount is the number of option templates already read: with 108 of them, ids 0 to 107
    // pass. The param is stored in 16 unsigned bits, hence 65535.
    if (id < 0 || static_cast<size_t>(id) >= optionCount || param < 0 || param > 65535) bad(where, "option out of range");
    rules.options.emplace_back(static_cast<uint8_t>(id), static_cast<uint16_t>(param));
  }
  // A key left out means one per slot and no timed effect. A key that is present must be at least
  // 1, so 0 is refused when written out.
  rules.maxStack = i.contains("stack") ? num<int32_t>(i, "stack", where, 1, 9999) : 1;
  rules.effectSeconds = i.contains("effectSeconds") ? num<int32_t>(i, "effectSeconds", where, 1, 32767) : 0;
  return rules;
}

// The order inside matters: options come first because item rules are checked against their
// number, and items come before the ground items and drops that refer to them by id.
void readItems(const json& doc, GameContent& c) {
  // An option's id is its position; one may name a later id (107, the crystal stars), and the
  // ids skipped on the way are unused entries.
  for (const auto& o : list(doc, "itemOptions")) {
    if (o.contains("id")) {
      // The lower bound is the current size, so ids can only move forward. With 50 options read
      // and an id of 107, resize fills 50 to 106 with "#" entries and the push below lands at
      // index 107.
      const auto id = num<uint8_t>(o, "id", "itemOptions", static_cast<int64_t>(c.itemOptions.size()));
      c.itemOptions.resize(id, {"#", 0});
    }
    c.itemOptions.push_back({text(o, "name", "itemOptions"), num<int8_t>(o, "type", "itemOptions")});
  }
  for (const auto& i : list(doc, "items")) {
    // Ids leave room between them for the kinds the game names by number (193, 457, 673...).
    const auto id = static_cast<size_t>(num<int16_t>(i, "id", "items", 0, MAX_ITEM_ID));
    ItemTemplate t;
    t.type = num<int8_t>(i, "type", "items");
    t.gender = num<int8_t>(i, "gender", "items");
    t.name = text(i, "name", "items");
    // isItem takes an empty name as the sign of an unused id, so a real item must have one.
    if (t.name.empty()) bad("items", "item " + std::to_string(id) + " has no name");
    t.description = text(i, "description", t.name);
    t.level = num<int8_t>(i, "level", t.name);
    t.strRequire = num<int32_t>(i, "strength", t.name);
    t.iconID = num<int16_t>(i, "icon", t.name);
    t.part = num<int16_t>(i, "part", t.name);
    t.isUpToUp = i.value("upToUp", false);
    // Both lists grow together so that one id indexes the template and its rules.
    if (c.items.size() <= id) {
      c.items.resize(id + 1);
      c.itemRules.resize(id + 1);
    }
    // A slot that already has a name was filled by an earlier entry; slots made by the resize are
    // still nameless.
    if (!c.items[id].name.empty()) bad("items", "two items with id " + std::to_string(id));
    // The rules are read before the template is moved away, because their error texts use t.name.
    c.itemRules[id] = readItemRules(i, t.name, c.itemOptions.size());
    c.items[id] = std::move(t);
  }
  // The upper bound is inclusive: a value equal to the list size leaves no items in the range
  // part.
  c.itemRangeFirst = num<int>(doc, "itemRangeFirst", "top level", 0, static_cast<int64_t>(c.items.size()));
  for (const auto& row : list(doc, "headTable")) {
    std::vector<int16_t> heads;
    for (const auto& h : row) heads.push_back(h.get<int16_t>());
    c.headTable.push_back(std::move(heads));
  }
  auto itemId = [&c](const json& t, const char* where) {
    // Anything but a whole number becomes -1, which isItem refuses, so a wrong type and an unknown
    // id share one error. dump shows the value as it stands in the file.
    const auto id = t.is_number_integer() ? t.get<int64_t>() : -1;
    if (!c.isItem(static_cast<int>(id))) bad(where, "unknown item " + t.dump());
    return static_cast<int16_t>(id);
  };
  for (const auto& t : list(doc, "groundItemTemplates")) c.groundItemTemplates.push_back(itemId(t, "groundItemTemplates"));
  if (!doc.contains("drops") || !doc["drops"].is_object()) bad("drops", "missing object");
  const auto& drops = doc["drops"];
  for (const auto& t : list(drops, "templates")) c.drops.templates.push_back(itemId(t, "drops"));
  const auto& gold = list(drops, "gold");
  if (gold.size() != 2 || !gold[0].is_number_integer() || !gold[1].is_number_integer()) bad("drops", "gold is not [min, max]");
  c.drops.goldMin = gold[0].get<int32_t>();
  c.drops.goldMax = gold[1].get<int32_t>();
  // Keeps 1 <= goldMin <= goldMax <= 30000, so the range is never empty and never yields zero
  // gold.
  if (c.drops.goldMin < 1 || c.drops.goldMax < c.drops.goldMin || c.drops.goldMax > 30000) bad("drops", "gold out of range");
}

// Needs the NPC and monster templates to be in c already, since the highest id allowed is their
// last index. With an empty list that bound is -1 and every id is refused.
TaskStep readTaskStep(const json& s, const std::string& where, const GameContent& c) {
  TaskStep step;
  step.text = text(s, "text", where);
  step.info = s.value("info", std::string());
  step.say = s.value("say", std::string());
  // talk is tested first, so a step with both keys is a talk and its kill is ignored. Whichever of
  // npc and mob is not set keeps its -1, which tells the two kinds apart.
  if (s.contains("talk")) {
    step.npc = num<int>(s, "talk", where, 0, static_cast<int64_t>(c.npcTemplates.size()) - 1);
  } else if (s.contains("kill")) {
    step.mob = num<int>(s, "kill", where, 0, static_cast<int64_t>(c.mobTemplates.size()) - 1);
    step.count = num<int16_t>(s, "count", where, 1, 1000);
  } else {
    bad(where, "a step is neither a talk nor a kill");
  }
  for (const auto& m : list(s, "maps")) {
    if (!m.is_number_integer() || m.get<int64_t>() < 0 || m.get<int64_t>() >= MAP_COUNT) bad(where, "a step's map is not a map");
    step.maps.push_back(m.get<int16_t>());
  }
  // The position in the list is the gender, so exactly three maps are needed even when they are
  // the same.
  if (step.maps.size() != 3) bad(where, "a step names one map per gender");
  return step;
}

// Runs after readItems and the template lists, because steps and rewards are checked against them.
// The reward is optional, and so are the gold and the items within it.
void readTasks(const json& doc, GameContent& c) {
  for (const auto& t : list(doc, "tasks")) {
    TaskTemplate task;
    task.id = num<int16_t>(t, "id", "tasks", 0);
    task.name = text(t, "name", "tasks");
    task.details = text(t, "details", task.name);
    for (const auto& s : list(t, "steps")) task.steps.push_back(readTaskStep(s, task.name, c));
    if (task.steps.empty() || task.steps.size() > 100) bad(task.name, "1 to 100 steps");
    if (t.contains("reward")) {
      const auto& r = t["reward"];
      task.rewardGold = r.contains("gold") ? num<int64_t>(r, "gold", task.name, 0, 1000000000) : 0;
      for (const auto& i : r.value("items", json::array())) {
        // The order of the tests matters: the elements are indexed and converted only after the
        // entry has proved to be a pair of whole numbers.
        if (!i.is_array() || i.size() != 2 || !i[0].is_number_integer() || !i[1].is_number_integer() ||
            !c.isItem(i[0].get<int>()) || i[1].get<int64_t>() < 1 || i[1].get<int64_t>() > 9999)
          bad(task.name, "a reward item is not [item id, quantity]");
        task.rewardItems.emplace_back(i[0].get<int16_t>(), i[1].get<int32_t>());
      }
    }
    // Tested before the push, so task() sees only the quests read earlier and not this one.
    if (c.task(task.id)) bad("tasks", "two tasks with id " + std::to_string(task.id));
    c.tasks.push_back(std::move(task));
  }
}

// The list may be left out, which gives no shops. NPC templates and items must already be read.
void readShops(const json& doc, GameContent& c) {
  for (const auto& s : doc.value("shops", json::array())) {
    Shop shop;
    shop.npc = num<int>(s, "npc", "shops", 0, static_cast<int64_t>(c.npcTemplates.size()) - 1);
    shop.caption = text(s, "caption", "shops");
    shop.type = num<int8_t>(s, "type", shop.caption);
    if (shop.type != SHOP_MONEY && shop.type != SHOP_SPECIAL) bad(shop.caption, "shop type is 0 or 3");
    for (const auto& t : list(s, "tabs")) {
      ShopTab tab;
      tab.name = text(t, "name", shop.caption);
      for (const auto& e : list(t, "items")) {
        ShopEntry entry;
        entry.item = num<int16_t>(e, "item", tab.name);
        if (!c.isItem(entry.item)) bad(shop.caption, "unknown item " + std::to_string(entry.item));
        // The type decides which keys count. A money shop needs gold or gems above zero, and a
        // missing one counts as 0; a special shop needs a currency that is itself a known item and
        // a price of at least 1. The fields of the other kind keep their defaults.
        if (shop.type == SHOP_MONEY) {
          entry.gold = e.contains("gold") ? num<int32_t>(e, "gold", tab.name, 0) : 0;
          entry.gems = e.contains("gems") ? num<int32_t>(e, "gems", tab.name, 0) : 0;
          if (entry.gold == 0 && entry.gems == 0) bad(shop.caption, "an item with no price");
        } else {
          entry.currency = num<int16_t>(e, "currency", tab.name);
          entry.price = num<int32_t>(e, "price", tab.name, 1);
          if (!c.isItem(entry.currency)) bad(shop.caption, "unknown currency " + std::to_string(entry.currency));
        }
        if (shop.entry(entry.item)) bad(shop.caption, "item " + std::to_string(entry.item) + " sold twice");
        tab.items.push_back(entry);
      }
      if (tab.items.empty() || tab.items.size() > 255) bad(shop.caption, "a tab holds 1 to 255 items");
      shop.tabs.push_back(std::move(tab));
    }
    if (shop.tabs.empty()) bad(shop.caption, "no tabs");
    c.shops.push_back(std::move(shop));
  }
}

// Like the shops, the list may be left out. It runs after readItems because drops are checked with
// isItem.
void readBosses(const json& doc, GameContent& c) {
  for (const auto& b : doc.value("bosses", json::array())) {
    BossKind k;
    k.name = text(b, "name", "bosses");
    // Boss lines and boss focus pass over names beginning with this letter.
    if (k.name.empty() || k.name.rfind("Đ", 0) == 0) bad("bosses", "a boss name is empty or begins with Đ");
    k.head = num<int16_t>(b, "head", k.name);
    k.body = num<int16_t>(b, "body", k.name);
    k.leg = num<int16_t>(b, "leg", k.name);
    k.hp = num<int64_t>(b, "hp", k.name, 1, 1'000'000'000);
    k.damage = num<int64_t>(b, "damage", k.name, 0, 1'000'000);
    k.power = num<int64_t>(b, "power", k.name, 0, int64_t{1} << 40);
    for (const auto& m : list(b, "maps")) k.maps.push_back(m.get<int>());
    if (k.maps.empty()) bad(k.name, "no maps");
    k.zone = num<int>(b, "zone", k.name, 0, 126);
    // The first appearance may be immediate, while a return takes at least one second; both are
    // capped at 86400 seconds, one day.
    k.firstSeconds = num<int>(b, "firstSeconds", k.name, 0, 86400);
    k.respawnSeconds = num<int>(b, "respawnSeconds", k.name, 1, 86400);
    for (const auto& t : list(b, "drops")) {
      const auto id = t.get<int>();
      if (!c.isItem(id)) bad(k.name, "unknown drop " + std::to_string(id));
      k.drops.push_back(static_cast<int16_t>(id));
    }
    c.bosses.push_back(std::move(k));
  }
}

// A frame list: [image id, dx, dy] each.
std::vector<SkillFrame> readSkillFrames(const json& s, const char* key, const std::string& where) {
  std::vector<SkillFrame> frames;
  for (const auto& f : list(s, key)) {
    if (!f.is_array() || f.size() != 3) bad(where, std::string(key) + " frame is not [image, dx, dy]");
    SkillFrame frame{f[0].get<int16_t>(), f[1].get<int8_t>(), f[2].get<int8_t>()};
    frames.push_back(frame);
  }
  // At least one frame is guaranteed to the caller, whose bound for hitFrame is the list size
  // minus one.
  if (frames.empty()) bad(where, std::string("no ") + key + " frames");
  return frames;
}

// One entry of the file animates every skill (level) id it lists; the table has one record
// per skill id, which is how the client looks an animation up.
void readSkillPaints(const json& doc, GameContent& c) {
  for (const auto& s : list(doc, "skillPaints")) {
    SkillPaintInfo paint;
    paint.effectId = num<int16_t>(s, "effect", "skillPaints");
    paint.dartId = num<int16_t>(s, "dart", "skillPaints");
    paint.frameSteps = num<int8_t>(s, "frameSteps", "skillPaints", 1, 50);
    paint.ground = readSkillFrames(s, "ground", "skillPaints");
    paint.air = readSkillFrames(s, "air", "skillPaints");
    // The hit frame has to exist in both lists, so the shorter one sets the limit: 5 ground and 3
    // air frames allow 0 to 2. Both lists must therefore be read first.
    paint.hitFrame = num<int8_t>(s, "hitFrame", "skillPaints", 0,
                                 static_cast<int64_t>(std::min(paint.ground.size(), paint.air.size())) - 1);
    for (const auto& id : list(s, "skills")) {
      // The same paint is reused with only its id changed, and push_back copies it, so an entry
      // listing three skills adds three records with equal frames.
      paint.id = id.get<int16_t>();
      c.tables.skillPaints.push_back(paint);
    }
  }
}

// Fills five of the six tables and the character looks; the image table waits for collectIcons,
// which needs these tables complete.
void readTables(const json& doc, GameContent& c) {
  auto& t = c.tables;
  for (const auto& d : list(doc, "darts"))
    t.darts.push_back({num<int16_t>(d, "id", "darts"), num<int16_t>(d, "image", "darts"), num<int8_t>(d, "frames", "darts"),
                       num<int8_t>(d, "speed", "darts")});
  for (const auto& a : list(doc, "arrows"))
    t.arrows.push_back({num<int16_t>(a, "id", "arrows"), num<int16_t>(a, "image", "arrows"), num<int8_t>(a, "speed", "arrows")});
  for (const auto& e : list(doc, "effects"))
    t.effects.push_back({num<int16_t>(e, "id", "effects"), num<int16_t>(e, "image", "effects"),
                         num<int8_t>(e, "frames", "effects"), num<int16_t>(e, "frameMs", "effects")});
  readSkillPaints(doc, c);
  for (const auto& p : list(doc, "parts")) {
    PartInfo part{num<int16_t>(p, "id", "parts"), num<int8_t>(p, "type", "parts", 0, 2), {}};
    // Feet at (0, 0): the leg stands on them, the body above it, the head on top.
    static constexpr int8_t dy[] = {-30, -20, -10};
    // The type, already limited to 0 to 2, picks the height: a head (0) starts at -30, a body (1)
    // at -20 and a leg (2) at -10, each 10 above the next. The -7 is half the width of 14 that
    // collectIcons gives part images, which centres them on x = 0.
    part.frames.push_back({num<int16_t>(p, "icon", "parts"), -7, dy[part.type]});
    t.parts.push_back(std::move(part));
  }
  for (const auto& ch : list(doc, "characters"))
    c.characters.push_back({num<int>(ch, "gender", "characters", 0, 2), num<int16_t>(ch, "head", "characters"),
                            num<int16_t>(ch, "body", "characters"), num<int16_t>(ch, "leg", "characters")});
  if (c.characters.size() != 3) bad("characters", "expected one look per gender");
}

// Every small image the tables and templates use, each once, with a picture path.
void collectIcons(GameContent& c) {
  using Kind = IconInfo::Kind;
  // The first use of an id fixes its kind and size, so the order of the loops below matters: an
  // image shared by a part and an item stays a part image of 14 by 10.
  auto add = [&c](int16_t id, Kind kind, int16_t w, int16_t h) {
    if (std::none_of(c.icons.begin(), c.icons.end(), [id](const IconInfo& i) { return i.id == id; }))
      c.icons.push_back({id, kind, w, h});
  };
  for (const auto& p : c.tables.parts) {
    static constexpr Kind kinds[] = {Kind::Head, Kind::Body, Kind::Leg};
    for (const auto& f : p.frames) add(f.iconId, kinds[p.type], 14, 10);
  }
  // Unused ids hold an empty template whose icon id means nothing, so they are passed over.
  for (const auto& i : c.items)
    if (!i.name.empty()) add(i.iconID, Kind::Item, 16, 16);
  for (const auto& e : c.tables.effects) add(e.imageId, Kind::Effect, 24, 24);
  for (const auto& d : c.tables.darts) add(d.imageId, Kind::Dart, 8, 8);
  for (const auto& a : c.tables.arrows) add(a.imageId, Kind::Arrow, 12, 4);
  for (const auto& cls : c.classes)
    for (const auto& s : cls.skills) add(s.iconId, Kind::Skill, 16, 16);
  // Ground frames go first, so an image found in both lists of a paint counts as a ground frame.
  for (const auto& p : c.tables.skillPaints) {
    for (const auto& f : p.ground) add(f.imageId, Kind::SkillFrameGround, 24, 24);
    for (const auto& f : p.air) add(f.imageId, Kind::SkillFrameAir, 24, 24);
  }
  // Built from the finished icon list, so each image id has one record; id 12 gets the path
  // "icon/12.png".
  for (const auto& i : c.icons)
    c.tables.images.push_back({i.id, "icon/" + std::to_string(i.id) + ".png", i.width, i.height});
}

}  // namespace

// The order of the calls is part of the checks: a helper moved ahead of the lists it refers to
// would refuse valid ids as unknown.
GameContent GameContent::parse(std::string_view source) {
  json doc;
  try {
    doc = json::parse(source);
  } catch (const json::exception& e) {
    throw FormatError(std::string("gamedata.json: ") + e.what());
  }
  if (!doc.is_object()) throw FormatError("gamedata.json: not an object");
  GameContent c;
  // The helpers also convert values with get and value directly, which throw JSON exceptions on a
  // wrong type; these become FormatError here. Errors from bad are no JSON exceptions and pass
  // through with their own text.
  try {
    readNpcs(doc, c);
    for (const auto& m : list(doc, "mobTemplates")) {
      c.mobTemplates.push_back({num<int8_t>(m, "type", "mobTemplates"), text(m, "name", "mobTemplates"),
                                num<int32_t>(m, "hp", "mobTemplates", 1), num<int8_t>(m, "rangeMove", "mobTemplates"),
                                num<int8_t>(m, "speed", "mobTemplates"), num<int8_t>(m, "dartType", "mobTemplates")});
      // Pushed in the same pass as the template, so both lists share the position that serves as
      // the monster's id.
      c.mobFight.push_back({num<int64_t>(m, "damage", "mobTemplates", 0, 1000000)});
    }
    readSkills(doc, c);
    readItems(doc, c);
    readTables(doc, c);
    readTasks(doc, c);
    readShops(doc, c);
    readBosses(doc, c);
    c.mobsPerMap = num<int>(doc, "mobsPerMap", "top level", 0, 20);
    c.groundItemsPerMap = num<int>(doc, "groundItemsPerMap", "top level", 0, 20);
  } catch (const json::exception& e) {
    throw FormatError(std::string("gamedata.json: ") + e.what());
  }
  if (c.mobTemplates.empty() || c.mobTemplates.size() > 127 || c.npcTemplates.size() > 127)
    bad("templates", "1 to 127 monster templates and at most 127 NPC templates");
  // Runs last because it reads the parts, items, effects, darts, arrows, classes and skill paints.
  collectIcons(c);
  return c;
}

// Parsed on the first call and kept until the program ends, so the reference may be held. The
// language makes this first call safe across threads, and if parse throws, the next call tries
// again.
const GameContent& GameContent::builtin() {
  static const GameContent content = parse(embeddedGameDataJson());
  return content;
}

const CharacterLook& GameContent::look(int gender) const {
  for (const auto& l : characters)
    if (l.gender == gender) return l;
  // An unknown gender gets the first look. front needs a filled list, which parse ensures by
  // requiring three characters.
  return characters.front();
}

// The bounds are tested before the index, so negative ids and ids past the end give false. During
// parsing it knows only the items read so far.
bool GameContent::isItem(int id) const {
  return id >= 0 && static_cast<size_t>(id) < items.size() && !items[static_cast<size_t>(id)].name.empty();
}

// Goes through the tabs in order and returns the first match. The pointer leads into the tab's own
// list and lasts only while the shop's lists stay unchanged.
const ShopEntry* Shop::entry(int16_t item) const {
  for (const auto& tab : tabs)
    for (const auto& e : tab.items)
      if (e.item == item) return &e;
  return nullptr;
}

// If several classes hold a skill with this id, the class listed first supplies it.
const SkillTemplate* GameContent::skill(int templateId) const {
  for (const auto& cls : classes)
    for (const auto& s : cls.skills)
      if (s.id == templateId) return &s;
  return nullptr;
}

const TaskTemplate* GameContent::task(int id) const {
  for (const auto& t : tasks)
    if (t.id == id) return &t;
  return nullptr;
}

// Part ids are compared only among parts of type 0, the head type, so a body or leg with the same
// id does not count.
bool GameContent::isHead(int id) const {
  return std::any_of(tables.parts.begin(), tables.parts.end(), [id](const PartInfo& p) { return p.type == 0 && p.id == id; });
}

}  // namespace kvo::formats
