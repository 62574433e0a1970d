#include "world/formats/GameContent.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "world/formats/WorldData.h"

namespace kvo::formats {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& where, const std::string& why) {
  throw FormatError("gamedata.json: " + where + ": " + why);
}

const json& list(const json& doc, const char* key) {
  if (!doc.contains(key) || !doc[key].is_array()) bad(key, "missing list");
  return doc[key];
}

// A whole number field within [lo, hi].
template <typename T>
T num(const json& obj, const char* key, const std::string& where, int64_t lo = std::numeric_limits<T>::min(),
      int64_t hi = std::numeric_limits<T>::max()) {
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_number_integer()) bad(where, std::string("missing number \"") + key + "\"");
  const auto v = obj[key].get<int64_t>();
  if (v < lo || v > hi) bad(where, std::string("\"") + key + "\" out of range");
  return static_cast<T>(v);
}

std::string text(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_string()) bad(where, std::string("missing text \"") + key + "\"");
  return obj[key].get<std::string>();
}

void readNpcs(const json& doc, GameContent& c) {
  std::vector<NpcTemplate> byId;
  for (const auto& n : list(doc, "npcTemplates")) {
    NpcTemplate t;
    const auto id = static_cast<size_t>(num<int>(n, "id", "npcTemplates", 0, 127));
    t.name = text(n, "name", "npcTemplates");
    t.head = num<int16_t>(n, "head", t.name);
    t.body = num<int16_t>(n, "body", t.name);
    t.leg = num<int16_t>(n, "leg", t.name);
    for (const auto& row : n.value("menu", json::array())) {
      std::vector<std::string> cols;
      for (const auto& col : row) cols.push_back(col.get<std::string>());
      t.menu.push_back(std::move(cols));
    }
    if (byId.size() <= id) byId.resize(id + 1);
    byId[id] = std::move(t);
  }
  for (size_t id = 0; id < byId.size(); ++id)
    if (byId[id].name.empty()) {
      byId[id].name = "Dân làng " + std::to_string(id);
      byId[id].body = 10;
      byId[id].leg = 20;
    }
  c.npcTemplates = std::move(byId);
}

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

void readItems(const json& doc, GameContent& c) {
  for (const auto& o : list(doc, "itemOptions"))
    c.itemOptions.push_back({text(o, "name", "itemOptions"), num<int8_t>(o, "type", "itemOptions")});
  for (const auto& i : list(doc, "items")) {
    ItemTemplate t;
    t.type = num<int8_t>(i, "type", "items");
    t.gender = num<int8_t>(i, "gender", "items");
    t.name = text(i, "name", "items");
    t.description = text(i, "description", t.name);
    t.level = num<int8_t>(i, "level", t.name);
    t.strRequire = num<int32_t>(i, "strength", t.name);
    t.iconID = num<int16_t>(i, "icon", t.name);
    t.part = num<int16_t>(i, "part", t.name);
    t.isUpToUp = i.value("upToUp", false);
    c.items.push_back(std::move(t));
  }
  c.itemRangeFirst = num<int>(doc, "itemRangeFirst", "top level", 0, static_cast<int64_t>(c.items.size()));
  for (const auto& row : list(doc, "headTable")) {
    std::vector<int16_t> heads;
    for (const auto& h : row) heads.push_back(h.get<int16_t>());
    c.headTable.push_back(std::move(heads));
  }
  for (const auto& t : list(doc, "groundItemTemplates")) {
    const auto id = t.get<int>();
    if (id < 0 || static_cast<size_t>(id) >= c.items.size()) bad("groundItemTemplates", "unknown item " + std::to_string(id));
    c.groundItemTemplates.push_back(static_cast<int16_t>(id));
  }
}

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
  for (const auto& s : list(doc, "skillPaints"))
    t.skillPaints.push_back({num<int16_t>(s, "id", "skillPaints"), num<int16_t>(s, "effect", "skillPaints"),
                             num<int16_t>(s, "dart", "skillPaints"), num<int8_t>(s, "hitFrame", "skillPaints")});
  for (const auto& p : list(doc, "parts")) {
    PartInfo part{num<int16_t>(p, "id", "parts"), num<int8_t>(p, "type", "parts", 0, 2), {}};
    // Feet at (0, 0): the leg stands on them, the body above it, the head on top.
    static constexpr int8_t dy[] = {-30, -20, -10};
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
  auto add = [&c](int16_t id, Kind kind, int16_t w, int16_t h) {
    if (std::none_of(c.icons.begin(), c.icons.end(), [id](const IconInfo& i) { return i.id == id; }))
      c.icons.push_back({id, kind, w, h});
  };
  for (const auto& p : c.tables.parts) {
    static constexpr Kind kinds[] = {Kind::Head, Kind::Body, Kind::Leg};
    for (const auto& f : p.frames) add(f.iconId, kinds[p.type], 14, 10);
  }
  for (const auto& i : c.items) add(i.iconID, Kind::Item, 16, 16);
  for (const auto& e : c.tables.effects) add(e.imageId, Kind::Effect, 24, 24);
  for (const auto& d : c.tables.darts) add(d.imageId, Kind::Dart, 8, 8);
  for (const auto& a : c.tables.arrows) add(a.imageId, Kind::Arrow, 12, 4);
  for (const auto& cls : c.classes)
    for (const auto& s : cls.skills) add(s.iconId, Kind::Skill, 16, 16);
  for (const auto& i : c.icons)
    c.tables.images.push_back({i.id, "icon/" + std::to_string(i.id) + ".png", i.width, i.height});
}

}  // namespace

GameContent GameContent::parse(std::string_view source) {
  json doc;
  try {
    doc = json::parse(source);
  } catch (const json::exception& e) {
    throw FormatError(std::string("gamedata.json: ") + e.what());
  }
  if (!doc.is_object()) throw FormatError("gamedata.json: not an object");
  GameContent c;
  try {
    readNpcs(doc, c);
    for (const auto& m : list(doc, "mobTemplates"))
      c.mobTemplates.push_back({num<int8_t>(m, "type", "mobTemplates"), text(m, "name", "mobTemplates"),
                                num<int32_t>(m, "hp", "mobTemplates"), num<int8_t>(m, "rangeMove", "mobTemplates"),
                                num<int8_t>(m, "speed", "mobTemplates"), num<int8_t>(m, "dartType", "mobTemplates")});
    readSkills(doc, c);
    readItems(doc, c);
    readTables(doc, c);
    c.mobsPerMap = num<int>(doc, "mobsPerMap", "top level", 0, 20);
    c.groundItemsPerMap = num<int>(doc, "groundItemsPerMap", "top level", 0, 20);
  } catch (const json::exception& e) {
    throw FormatError(std::string("gamedata.json: ") + e.what());
  }
  if (c.mobTemplates.empty() || c.mobTemplates.size() > 127 || c.npcTemplates.size() > 127)
    bad("templates", "1 to 127 monster templates and at most 127 NPC templates");
  collectIcons(c);
  return c;
}

const GameContent& GameContent::builtin() {
  static const GameContent content = parse(embeddedGameDataJson());
  return content;
}

const CharacterLook& GameContent::look(int gender) const {
  for (const auto& l : characters)
    if (l.gender == gender) return l;
  return characters.front();
}

bool GameContent::isHead(int id) const {
  return std::any_of(tables.parts.begin(), tables.parts.end(), [id](const PartInfo& p) { return p.type == 0 && p.id == id; });
}

}  // namespace kvo::formats
