/*
 * Builds the world from one JSON text: parse checks the tables, collects the walking edges, lays
 * out the exits, then adds NPCs and their menu routes. The order matters, because ensureLayout
 * reads names and planets when it creates a map and does not fill it in again, and buildLayouts
 * places exits from finished neighbour lists. A map gets a layout when an edge, a link or an NPC
 * entry first needs it, so an id can have a name but no layout. Sizes and positions follow from
 * the ids and the order of entries, so the same text gives the same world.
 */
#include "world/formats/WorldData.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace kvo::formats {

namespace {

using nlohmann::json;

constexpr int MAP_HEIGHT = 16;
constexpr int GROUND_ROW = 10;   // keeps the ground more than 100 px above the bottom
constexpr int EDGE_EXIT_WIDTH = 48;  // edge exits end before x = 60 (left) / start after pxw - 60
constexpr int CENTRE_EXIT_WIDTH = 60;

bool validMapId(int id) { return id >= 0 && id < MAP_COUNT; }

// Widths run from 36 to 60 tiles and depend on the id alone: map 4 gets 36 + 28 % 25 = 39. They
// are never 0, which ensureLayout relies on.
int mapWidth(int id) { return 36 + (id * 7) % 25; }

void requireMap(int id, const std::string& where) {
  if (!validMapId(id)) throw FormatError("maps.json: " + where + ": map id " + std::to_string(id) + " out of range");
}

std::vector<std::string> stringList(const json& doc, const char* key) {
  // The contains test must come first, since operator[] on a const json object has no defined
  // result for a missing key.
  if (!doc.contains(key) || !doc[key].is_array()) throw FormatError(std::string("maps.json: missing list \"") + key + "\"");
  std::vector<std::string> out;
  for (const auto& item : doc[key]) {
    if (!item.is_string()) throw FormatError(std::string("maps.json: \"") + key + "\" holds a non-text entry");
    out.push_back(item.get<std::string>());
  }
  return out;
}

int intField(const json& obj, const char* key, const std::string& where) {
  if (!obj.contains(key) || !obj[key].is_number_integer())
    throw FormatError("maps.json: " + where + ": missing number \"" + key + "\"");
  return obj[key].get<int>();
}

// Where the i-th exit of a map with n exits lies: the first two go to the edges (the
// left one is skipped on home maps, whose client drops exits starting left of x = 25),
// the rest become entrances spread over the middle.
ExitInfo placeExit(const MapLayout& m, size_t i, size_t n, bool skipLeft) {
  ExitInfo e;
  const int ground = m.groundY();
  // Slot 0 is the left edge, slot 1 the right edge and higher slots the middle. A home map starts
  // at slot 1, so its first exit is on the right.
  const size_t slot = skipLeft ? i + 1 : i;
  if (slot == 0) {
    e.minX = 0;
    e.maxX = EDGE_EXIT_WIDTH;
    e.arriveX = 80;
  } else if (slot == 1) {
    e.minX = static_cast<int16_t>(m.pxw() - EDGE_EXIT_WIDTH);
    e.maxX = static_cast<int16_t>(m.pxw());
    e.arriveX = static_cast<int16_t>(m.pxw() - 80);
  } else {
    // The number of exits left for the middle; slot is at least 2 here, so it is at least 1. With
    // four exits on a map 864 px wide and no skipped edge there are two, centred at 288 and 576,
    // so the first covers x 258 to 318 and its arrival point is 358.
    const size_t centres = (skipLeft ? n + 1 : n) - 2;
    const int x = static_cast<int>(m.pxw() * (slot - 1) / (centres + 1)) - CENTRE_EXIT_WIDTH / 2;
    e.minX = static_cast<int16_t>(x);
    e.maxX = static_cast<int16_t>(x + CENTRE_EXIT_WIDTH);
    e.isEnter = true;
    e.arriveX = static_cast<int16_t>(x + CENTRE_EXIT_WIDTH + 40);
  }
  // Middle entrances are 48 px high and edge exits 120 px; both reach down to the ground line.
  e.minY = static_cast<int16_t>(e.isEnter ? ground - 48 : ground - 120);
  e.maxY = static_cast<int16_t>(ground);
  return e;
}

}  // namespace

// Only spaces separate numbers, and an empty or blank line gives an empty list.
std::vector<int> parseTableLine(std::string_view line) {
  std::vector<int> out;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end == pos) break;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(line.data() + pos, line.data() + end, value);
    // The end pointer is compared as well, because from_chars accepts the leading digits of "12x"
    // and stops at the x. A number too big for int is reported through ec.
    if (ec != std::errc() || ptr != line.data() + end)
      throw FormatError("table line \"" + std::string(line) + "\": \"" + std::string(line.substr(pos, end - pos)) +
                        "\" is not a number");
    out.push_back(value);
    pos = end;
  }
  return out;
}

// addWalk drops repeated neighbours, so a built layout has at most one exit per target; null means
// the two maps are not joined on foot.
const ExitInfo* MapLayout::exitTo(int target) const {
  for (const auto& e : exits)
    if (e.target == target) return &e;
  return nullptr;
}

// Where widened rectangles overlap, the exit earlier in the list wins.
const ExitInfo* MapLayout::exitAt(int x, int y, int slack) const {
  for (const auto& e : exits)
    if (x >= e.minX - slack && x <= e.maxX + slack && y >= e.minY - slack && y <= e.maxY + slack) return &e;
  return nullptr;
}

MapKind WorldData::mapKind(int id) const {
  const auto found = kinds_.find(id);
  return found == kinds_.end() ? MapKind::Ordinary : found->second;
}

const NpcPlace* MapLayout::npc(int templateId) const {
  for (const auto& n : npcs)
    if (n.templateId == templateId) return &n;
  return nullptr;
}

WorldData WorldData::parse(std::string_view mapsJson) {
  json doc;
  try {
    doc = json::parse(mapsJson);
  } catch (const json::exception& e) {
    throw FormatError(std::string("maps.json: ") + e.what());
  }
  if (!doc.is_object()) throw FormatError("maps.json: not an object");
  WorldData w;
  w.names_ = stringList(doc, "names");
  if (w.names_.size() != MAP_COUNT)
    throw FormatError("maps.json: " + std::to_string(w.names_.size()) + " names, expected " + std::to_string(MAP_COUNT));
  // namesList joins the names with commas and a name's position is its map id, so a comma inside a
  // name would shift the ids of all the names after it.
  for (size_t i = 0; i < w.names_.size(); ++i)
    if (w.names_[i].empty() || w.names_[i].find(',') != std::string::npos)
      throw FormatError("maps.json: name of map " + std::to_string(i) + " is empty or holds a comma");
  w.linkTable_ = stringList(doc, "linkTable");
  w.walkChains_ = stringList(doc, "walkChains");
  w.zones_ = intField(doc, "zones", "top level");
  if (w.zones_ < 1 || w.zones_ > 20) throw FormatError("maps.json: zones must be 1 to 20");

  for (const auto& h : doc.value("homes", json::array())) {
    HomeInfo home{intField(h, "gender", "homes"), intField(h, "home", "homes"), intField(h, "village", "homes")};
    requireMap(home.home, "homes");
    requireMap(home.village, "homes");
    w.homes_.push_back(home);
  }
  if (w.homes_.size() != 3) throw FormatError("maps.json: expected three homes");

  const auto kinds = doc.value("mapKinds", json::object());
  for (const auto& [name, kind] : {std::pair{"safe", MapKind::Safe}, std::pair{"duel", MapKind::Duel},
                                   std::pair{"freeForAll", MapKind::FreeForAll}, std::pair{"boss", MapKind::Boss}}) {
    for (const auto& id : kinds.value(name, json::array())) {
      if (!id.is_number_integer()) throw FormatError(std::string("maps.json: mapKinds.") + name + " holds a non-number");
      requireMap(id.get<int>(), "mapKinds");
      // emplace refuses an id that is already stored, so listing a map twice under the same kind
      // fails too.
      if (!w.kinds_.emplace(id.get<int>(), kind).second)
        throw FormatError("maps.json: map " + std::to_string(id.get<int>()) + " has two kinds");
    }
  }

  for (const auto& p : doc.value("planets", json::array())) {
    const int planet = intField(p, "planet", "planets");
    for (const auto& id : p.value("maps", json::array())) {
      requireMap(id.get<int>(), "planets");
      // A map listed under several planets keeps the first one.
      w.planetOf_.emplace(id.get<int>(), planet);
    }
  }

  // Keeps neighbours in order of first appearance, because that order decides which exit slot each
  // one gets.
  auto addWalk = [&w](int a, int b) {
    auto& list = w.neighbours_[a];
    if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
  };
  // The previous map is added before the next one: the chain "1 2 3" gives map 2 the neighbours 1
  // and 3, so 1 lies at its left edge and 3 at its right, unless an earlier chain already gave it
  // neighbours.
  for (const auto& line : w.walkChains_) {
    const auto chain = parseTableLine(line);
    for (size_t i = 0; i < chain.size(); ++i) {
      requireMap(chain[i], "walk chain \"" + line + "\"");
      if (i > 0) addWalk(chain[i], chain[i - 1]);
      if (i + 1 < chain.size()) addWalk(chain[i], chain[i + 1]);
    }
  }
  // Homes come after the chains, so a door that no chain names stands behind the village's other
  // neighbours. With two or more of those it becomes a middle entrance, which buildLayouts
  // requires before marking it offline.
  for (const auto& h : w.homes_) {
    addWalk(h.village, h.home);
    addWalk(h.home, h.village);
  }
  w.buildLayouts();

  // Where two links share an NPC entry, an override moves one of them to another entry.
  struct Override {
    int from, npc, target;
    std::vector<int> menu;
  };
  std::vector<Override> overrides;
  // Overrides are read before any link is added, since addLinks replaces a menu path before
  // addNpcRoute tests it for clashes.
  for (const auto& o : doc.value("menuOverrides", json::array())) {
    Override ov{intField(o, "from", "menuOverrides"), intField(o, "npc", "menuOverrides"),
                intField(o, "target", "menuOverrides"), {}};
    for (const auto& i : o.value("menu", json::array())) ov.menu.push_back(i.get<int>());
    overrides.push_back(std::move(ov));
  }
  auto addLinks = [&w, &overrides](const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      const auto n = parseTableLine(line);
      if (n.size() < 5 || n[2] != 1) throw FormatError("maps.json: link \"" + line + "\" is not an NPC menu link");
      requireMap(n[0], "link \"" + line + "\"");
      requireMap(n[1], "link \"" + line + "\"");
      // The columns are source map, target map, the constant 1, NPC template and then the menu
      // path: "24 25 1 10 0" lets NPC 10 on map 24 lead to map 25 through option 0.
      NpcRoute route{std::vector<int>(n.begin() + 4, n.end()), n[1], false};
      for (const auto& ov : overrides)
        if (ov.from == n[0] && ov.npc == n[3] && ov.target == n[1]) route.menuPath = ov.menu;
      w.addNpcRoute(n[0], n[3], std::move(route));
    }
  };
  addLinks(w.linkTable_);
  addLinks(stringList(doc, "extraLinks"));
  for (const auto& g : doc.value("genderLinks", json::array())) {
    NpcRoute route;
    for (const auto& i : g.value("menu", json::array())) route.menuPath.push_back(i.get<int>());
    route.target = intField(g, "targetBase", "genderLinks");
    route.byGender = true;
    requireMap(route.target + 2, "genderLinks");
    w.addNpcRoute(intField(g, "from", "genderLinks"), intField(g, "npc", "genderLinks"), route);
  }
  // NPCs that lead nowhere: the people of a village the quests send the player to.
  for (const auto& n : doc.value("npcs", json::array())) {
    const int map = intField(n, "map", "npcs"), npc = intField(n, "npc", "npcs");
    requireMap(map, "npcs");
    if (npc < 0 || npc > 127) throw FormatError("maps.json: NPC template " + std::to_string(npc));
    // An NPC already placed by a link keeps its position and routes; a new one gets a place with
    // no routes.
    w.placeNpc(w.ensureLayout(map), npc);
  }
  return w;
}

// Callers must pass a valid map id, because it indexes names_ unchecked. A width of 0 marks an
// entry that maps_[id] has just created; later calls return the layout as it is, with its exits
// and NPCs.
MapLayout& WorldData::ensureLayout(int id) {
  MapLayout& m = maps_[id];
  if (m.width == 0) {
    m.id = id;
    m.name = names_[static_cast<size_t>(id)];
    const auto p = planetOf_.find(id);
    m.planet = p == planetOf_.end() ? 0 : p->second;
    m.tileSet = m.planet % 3 + 1;
    m.width = mapWidth(id);
    m.height = MAP_HEIGHT;
    m.groundRow = GROUND_ROW;
  }
  return m;
}

void WorldData::buildLayouts() {
  for (const auto& [id, list] : neighbours_) {
    MapLayout& m = ensureLayout(id);
    const bool skipLeft = std::any_of(homes_.begin(), homes_.end(), [home = id](const HomeInfo& h) { return h.home == home; });
    for (size_t i = 0; i < list.size(); ++i) {
      // The total count is passed along because the spacing of the middle entrances depends on it,
      // so a neighbour added later would need all of the map's exits placed again.
      ExitInfo e = placeExit(m, i, list.size(), skipLeft);
      e.target = list[i];
      e.name = names_[static_cast<size_t>(list[i])];
      // A village's door into its race's home is a way into a map of one's own.
      e.isOffline = e.isEnter && std::any_of(homes_.begin(), homes_.end(), [&, village = id](const HomeInfo& h) {
        return h.village == village && h.home == e.target;
      });
      m.exits.push_back(e);
    }
  }
}

void WorldData::addNpcRoute(int map, int npcTemplate, NpcRoute route) {
  if (npcTemplate < 0 || npcTemplate > 127) throw FormatError("maps.json: NPC template " + std::to_string(npcTemplate));
  if (route.menuPath.empty()) throw FormatError("maps.json: NPC link without a menu entry");
  for (int i : route.menuPath)
    if (i < 0 || i > 20) throw FormatError("maps.json: menu entry " + std::to_string(i) + " out of range");
  // This reference stays valid while the target layouts are created below, since inserting into a
  // std::map does not move its other elements.
  MapLayout& m = ensureLayout(map);
  // Targets get a layout even when no walk chain reaches them, so map() finds every destination of
  // a route.
  if (!route.byGender) ensureLayout(route.target);
  else
    for (int g = 0; g < 3; ++g) ensureLayout(route.resolve(g));
  NpcPlace* found = placeNpc(m, npcTemplate);
  for (const auto& r : found->routes) {
    // Two paths clash when one begins with the other: with [0] and [0, 2], option 0 would have to
    // both travel and open a further menu. [0, 1] and [0, 2] can stand together.
    const auto shorter = std::min(r.menuPath.size(), route.menuPath.size());
    if (!std::equal(r.menuPath.begin(), r.menuPath.begin() + static_cast<long>(shorter), route.menuPath.begin())) continue;
    if (r.menuPath == route.menuPath && r.target == route.target && r.byGender == route.byGender) return;  // repeated line
    throw FormatError("maps.json: NPC " + std::to_string(npcTemplate) + " on map " + std::to_string(map) +
                      " has clashing menu entries");
  }
  found->routes.push_back(std::move(route));
}

// New NPCs stand on the ground 100 px apart from x = 150, in the order they are first named: 150,
// 250, 350. The returned pointer is good only until another NPC is added to the same map, as the
// vector may then move its elements.
NpcPlace* WorldData::placeNpc(MapLayout& m, int npcTemplate) {
  auto found = std::find_if(m.npcs.begin(), m.npcs.end(), [npcTemplate](const NpcPlace& n) { return n.templateId == npcTemplate; });
  if (found != m.npcs.end()) return &*found;
  NpcPlace place;
  place.templateId = npcTemplate;
  place.x = static_cast<int16_t>(150 + 100 * static_cast<int>(m.npcs.size()));
  place.y = static_cast<int16_t>(m.groundY());
  m.npcs.push_back(place);
  return &m.npcs.back();
}

// Null for a map without a layout, even if its id is valid and has a name.
const MapLayout* WorldData::map(int id) const {
  const auto found = maps_.find(id);
  return found == maps_.end() ? nullptr : &found->second;
}

std::string WorldData::mapName(int id) const {
  return validMapId(id) ? names_[static_cast<size_t>(id)] : std::string();
}

std::string WorldData::namesList() const {
  std::string out;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (i) out += ',';
    out += names_[i];
  }
  return out;
}

int WorldData::homeMap(int gender) const {
  for (const auto& h : homes_)
    if (h.gender == gender) return h.home;
  // An unknown gender falls back to the first home; parse demands exactly three homes, so the list
  // is not empty.
  return homes_.front().home;
}

MapGrid WorldData::grid(const MapLayout& m) const {
  MapGrid g;
  g.width = m.width;
  g.height = m.height;
  g.cells.assign(static_cast<size_t>(m.width * m.height), TILE_SKY);
  auto set = [&g](int x, int y, uint8_t v) { g.cells[static_cast<size_t>(y * g.width + x)] = v; };
  for (int x = 0; x < m.width; ++x) {
    set(x, m.groundRow, TILE_GROUND);
    for (int y = m.groundRow + 1; y < m.height; ++y) set(x, y, TILE_EARTH);
  }
  // Two floating platforms, away from the edges where the exits are.
  const int platformRow = m.groundRow - 3;
  // A map 36 tiles wide gets platforms of five tiles at columns 9 to 13 and 22 to 26, on row 7,
  // three rows above the ground.
  for (int start : {m.width / 4, m.width * 5 / 8})
    for (int x = start; x < start + 5 && x < m.width - 3; ++x) set(x, platformRow, TILE_PLATFORM);
  return g;
}

std::vector<TileSet> WorldData::tileSets() {
  // Every set gives the same flags; the sets differ only in their pictures.
  const TileSet set{TileGroup{2, {TILE_GROUND, TILE_PLATFORM}}};
  return {set, set, set};
}

const WorldData& WorldData::builtin() {
  // Initialised on the first call, even with several threads calling; if parse throws, the next
  // call tries again.
  static const WorldData world = parse(embeddedMapsJson());
  return world;
}

}  // namespace kvo::formats
