/*
 * Builds map-entry messages from a few plain values. A test fills a MapInfoSpec with rows of the
 * small structs; info() turns them into the wire struct, with fixed values for fields the specs
 * lack, and mapEntry() adds the map's id, tile set and name and encodes the whole. The specs are
 * aggregates filled by position, so reordering their fields would change the meaning of the rows
 * in the tests.
 */
#pragma once
// Map-entry payloads (-24 and the map information) for the map tests and benchmark, with
// short test defaults over the wire structs.
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/support/RecordingSession.h"
#include "wire/Commands.h"
#include "wire/Message.h"
#include "wire/messages/MapInfo.h"
#include "wire/myWriter.h"

namespace kvo::test {

struct ExitSpec {
  int16_t minX, minY, maxX, maxY;
  bool isEnter = false, isOffline = false;
  std::string name = "Lối ra";
};
struct MobSpec {
  int templateId = 0;
  int16_t x = 100, y = 240;
  bool isBoss = false;
};
struct NpcSpec {
  int templateId = 0;
  int16_t x = 150, y = 240;
};
struct ItemSpec {
  int16_t itemMapID = 1, templateId = 0;
  int16_t x = 50, y = 240;
  int32_t playerId = -1;
  int16_t r = 0;
};
struct BgSpec {
  int16_t templateId = 0, x = 1, y = 1;
};

struct MapInfoSpec {
  // 240 is 10 * 24, the top of the ground row in the map tests' grid.
  int16_t cx = 200, cy = 240;
  std::vector<ExitSpec> exits;
  std::vector<MobSpec> mobs;
  std::vector<NpcSpec> npcs;
  std::vector<ItemSpec> items;
  std::vector<BgSpec> bgItems;
  std::vector<std::pair<std::string, std::string>> effects;
  int8_t bgType = 0;
  int8_t teleport3 = 0;

  messages::MapInfo info() const {
    messages::MapInfo m;
    m.cx = cx;
    m.cy = cy;
    for (const auto& e : exits) m.exits.push_back({e.minX, e.minY, e.maxX, e.maxY, e.isEnter, e.isOffline, e.name});
    for (const auto& s : mobs) {
      // The spec has no health, so a mob arrives with 500 of 1000, level 3 and status 2.
      // templateId is cut to a byte: 255 survives, 256 would become 0.
      messages::MobEntry mob;
      mob.templateId = static_cast<uint8_t>(s.templateId);
      mob.hp = 500;
      mob.level = 3;
      mob.maxHp = 1000;
      mob.pointx = s.x;
      mob.pointy = s.y;
      mob.status = 2;
      mob.isBoss = s.isBoss;
      m.mobs.push_back(mob);
    }
    // The template id goes in twice, as a byte and as a 16-bit number; above 255 the two would
    // differ.
    for (const auto& n : npcs)
      m.npcs.push_back({0, n.x, n.y, static_cast<uint8_t>(n.templateId), static_cast<int16_t>(n.templateId)});
    for (const auto& i : items) m.items.push_back({i.itemMapID, i.templateId, i.x, i.y, i.playerId, i.r});
    for (const auto& b : bgItems) m.bgItems.push_back({b.templateId, b.x, b.y});
    m.effects = effects;
    m.bgType = bgType;
    m.teleport3 = teleport3;
    return m;
  }
  // 8-byte longs, as the variants read them by default.
  void write(myWriter& w) const { info().write(w, messages::LongWidth::Eight); }
};

// -24 for mapId with the given map information and a last double-map flag.
inline Message mapEntry(int mapId, const MapInfoSpec& info, int tileId = 1,
                        const std::string& name = "Làng thử") {
  messages::MapEntry e;
  e.mapID = static_cast<uint8_t>(mapId);
  // Tile sets count from 1, so the default picks the first one loaded.
  e.tileID = static_cast<int8_t>(tileId);
  e.mapName = name;
  e.zoneID = 2;
  e.info = info.info();
  return Message(cmd::toClient::MAP_ENTRY, messages::encode(e, messages::LongWidth::Eight));
}

}  // namespace kvo::test
