#pragma once
// The shared world description (assets/maps.json, embedded at build time): the map names,
// the link and walk chain tables, the home maps, and the layout every map gets from them:
// size, ground, exits named after their target map, NPCs with their transport menus. The
// asset generators write the grids from it and the local server builds its world from it,
// so client and server agree on ids, sizes, exits and names.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "world/formats/FormatBytes.h"
#include "world/formats/MapGrid.h"
#include "world/formats/TileSets.h"

namespace kvo::formats {

inline constexpr int MAP_COUNT = 165;
inline constexpr int TILE_SIZE = 24;

// Tile graphic numbers of the generated grids.
enum TileGraphic : uint8_t { TILE_SKY = 0, TILE_GROUND = 1, TILE_EARTH = 2, TILE_PLATFORM = 3 };

struct ExitInfo {
  int target = 0;
  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // pixels, inclusive
  bool isEnter = false;
  bool isOffline = false;
  std::string name;     // the target map's name
  int16_t arriveX = 0;  // where a character coming through it from the target stands
};

// One entry of an NPC's transport menu: the option indexes to confirm, in order, and the map
// they lead to (targetBase + the character's gender when byGender).
struct NpcRoute {
  std::vector<int> menuPath;
  int target = 0;
  bool byGender = false;
  int resolve(int gender) const { return byGender ? target + gender : target; }
};

struct NpcPlace {
  int templateId = 0;
  int16_t x = 0, y = 0;
  std::vector<NpcRoute> routes;
};

struct MapLayout {
  int id = 0;
  std::string name;
  int planet = 0;
  int tileSet = 1;  // 1-based, as in the map entry message
  int width = 0, height = 0, groundRow = 0;  // tiles
  std::vector<ExitInfo> exits;
  std::vector<NpcPlace> npcs;

  int pxw() const { return width * TILE_SIZE; }
  int pxh() const { return height * TILE_SIZE; }
  int groundY() const { return groundRow * TILE_SIZE; }
  const ExitInfo* exitTo(int target) const;
  // The exit whose rectangle, widened by slack pixels, holds the point.
  const ExitInfo* exitAt(int x, int y, int slack) const;
  const NpcPlace* npc(int templateId) const;
};

struct HomeInfo {
  int gender = 0;
  int home = 0;     // the character's home map
  int village = 0;  // the map next to it
};

// What fighting between players a map allows (the rule is formats::canAttackPlayer): safe
// maps none, ordinary maps what the two fighting modes allow, duel maps duels only,
// free-for-all maps anyone against anyone, boss maps the free fighters only.
enum class MapKind : uint8_t { Ordinary, Safe, Duel, FreeForAll, Boss };

class WorldData {
 public:
  // Throws FormatError naming the first bad entry.
  static WorldData parse(std::string_view mapsJson);
  // The world of the embedded assets/maps.json, parsed once.
  static const WorldData& builtin();

  const std::vector<std::string>& names() const { return names_; }
  // The name of a map id, empty outside the list.
  std::string mapName(int id) const;
  // The names joined by "," (the client's built-in list form).
  std::string namesList() const;
  const std::vector<std::string>& linkTable() const { return linkTable_; }
  const std::vector<std::string>& walkChains() const { return walkChains_; }
  const std::vector<HomeInfo>& homes() const { return homes_; }
  int homeMap(int gender) const;
  int zoneCount() const { return zones_; }
  // Ordinary for a map the file's "mapKinds" does not list.
  MapKind mapKind(int id) const;

  const std::map<int, MapLayout>& maps() const { return maps_; }
  const MapLayout* map(int id) const;

  // The packaged grid of a map of the world.
  MapGrid grid(const MapLayout& layout) const;
  // The tile sets of every map (command -82), matching the grids.
  static std::vector<TileSet> tileSets();

 private:
  MapLayout& ensureLayout(int id);
  void buildLayouts();
  void addNpcRoute(int map, int npcTemplate, NpcRoute route);
  // The NPC of that template on the map, placed after the others when it is not there yet.
  static NpcPlace* placeNpc(MapLayout& m, int npcTemplate);

  std::vector<std::string> names_;
  std::vector<std::string> linkTable_;
  std::vector<std::string> walkChains_;
  std::vector<HomeInfo> homes_;
  std::map<int, int> planetOf_;
  std::map<int, std::vector<int>> neighbours_;  // walk edges in order of appearance
  int zones_ = 1;
  std::map<int, MapKind> kinds_;
  std::map<int, MapLayout> maps_;
};

// Numbers of one table line ("24 25 1 10 0"); throws FormatError for a piece that is not a
// number.
std::vector<int> parseTableLine(std::string_view line);

// The embedded source texts (generated at build time from assets/).
std::string_view embeddedMapsJson();
std::string_view embeddedGameDataJson();

}  // namespace kvo::formats
