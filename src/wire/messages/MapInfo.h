#pragma once
// The map a character arrives on: the map entry (-24), the grid answer (-28/10) and the map
// information both carry (own position, exits, monsters, NPCs, ground items, background
// items, map effects, background variant, arrival). Every count of the lists up to the
// ground items is an unsigned byte (monsters are addressed by an unsigned index and a busy
// map lists more than 127 items); background items and effects count with a short.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// minX, minY, maxX, maxY (shorts), isEnter, isOffline (bools), name (text).
struct ExitEntry {
  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool isEnter = false, isOffline = false;
  std::string name;
  bool operator==(const ExitEntry&) const = default;
};

// isDisable, isDontMove, isFire, isIce, isWind (bools), template id (ubyte), sys (byte),
// hp (long*), level (byte), maxHp (long*), pointx, pointy (shorts), status (byte),
// levelBoss (byte), isBoss (bool).
struct MobEntry {
  bool isDisable = false, isDontMove = false, isFire = false, isIce = false, isWind = false;
  uint8_t templateId = 0;
  int8_t sys = 0;
  int64_t hp = 0;
  int8_t level = 0;
  int64_t maxHp = 0;
  int16_t pointx = 0, pointy = 0;
  int8_t status = 0, levelBoss = 0;
  bool isBoss = false;
  bool operator==(const MobEntry&) const = default;
};

// status (byte), cx, cy (shorts), template id (ubyte), avatar (short).
struct NpcEntry {
  int8_t status = 0;
  int16_t cx = 0, cy = 0;
  uint8_t templateId = 0;
  int16_t avatar = 0;
  bool operator==(const NpcEntry&) const = default;
};

// itemMapID, template id, x, y (shorts), playerId (int: the owner, -1 nobody); playerId -2
// adds a radius r (short).
struct GroundItemEntry {
  static constexpr int32_t NOBODY = -1, WITH_RADIUS = -2;
  int16_t itemMapID = 0, templateId = 0, x = 0, y = 0;
  int32_t playerId = NOBODY;
  int16_t r = 0;
  bool operator==(const GroundItemEntry&) const = default;
};

// template id, x, y (shorts; x and y in tiles).
struct BgItemEntry {
  int16_t templateId = 0, x = 0, y = 0;
  bool operator==(const BgItemEntry&) const = default;
};

// cx, cy (shorts); exits, monsters, NPCs, ground items (ubyte counts); background items and
// effects (short counts; an effect is a key and a value text); bgType (byte); teleport3
// (byte: how the character arrives, 0 on foot).
struct MapInfo {
  int16_t cx = 0, cy = 0;
  std::vector<ExitEntry> exits;
  std::vector<MobEntry> mobs;
  std::vector<NpcEntry> npcs;
  std::vector<GroundItemEntry> items;
  std::vector<BgItemEntry> bgItems;
  std::vector<std::pair<std::string, std::string>> effects;
  int8_t bgType = 0;
  int8_t teleport3 = 0;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MapInfo&) const = default;
};

// -24: mapID (ubyte), planetID, tileID, bgID, typeMap (bytes), mapName (text), zoneID
// (byte), the map information, isMapDouble (byte).
struct MapEntry {
  uint8_t mapID = 0;
  int8_t planetID = 0, tileID = 0, bgID = 0, typeMap = 0;
  std::string mapName;
  int8_t zoneID = 0;
  MapInfo info;
  bool isMapDouble = false;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MapEntry&) const = default;
};

// -28/10 after its sub-command byte: width, height (ubytes), width x height cells (ubytes,
// row by row), the map information, isMapDouble (byte). A grid larger than the payload is
// refused before anything is allocated for it.
struct MapGridAnswer {
  uint8_t width = 0, height = 0;
  std::vector<uint8_t> cells;
  MapInfo info;
  bool isMapDouble = false;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MapGridAnswer&) const = default;
};

}  // namespace kvo::messages
