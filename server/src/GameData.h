#pragma once
// The versioned game data the server hands out: the -87 tables, the map templates
// (-28/6), the skills (-28/7), the item data (-28/8), the tile sets (-82) and the resource
// download's music (-74), built once from the shared sources. Each version is derived from the bytes of its part, so it
// changes when the data changes.
#include <cstdint>
#include <vector>

#include "wire/Bytes.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"

namespace kvo::server {

class GameData {
 public:
  GameData(const formats::WorldData& world, const formats::GameContent& content);

  int8_t vsData() const { return vsData_; }
  int8_t vsMap() const { return vsMap_; }
  int8_t vsSkill() const { return vsSkill_; }
  int8_t vsItem() const { return vsItem_; }

  // Payloads (after the command byte).
  const ByteArray& gameData() const { return gameData_; }           // -87
  const ByteArray& mapTemplates() const { return mapTemplates_; }   // -28, sub 6
  const ByteArray& skills() const { return skills_; }               // -28, sub 7
  const std::vector<ByteArray>& itemParts() const { return items_; }  // -28, sub 8: kinds 0, 1, 100, then 2
  const ByteArray& tileSets() const { return tileSets_; }           // -82

  // The resource download (-74): its version (from the tracks' bytes) and each map music
  // track as a -74/4 payload.
  int32_t resourceVersion() const { return resourceVersion_; }
  const std::vector<ByteArray>& musicFiles() const { return musicFiles_; }

 private:
  int8_t vsData_ = 0, vsMap_ = 0, vsSkill_ = 0, vsItem_ = 0;
  ByteArray gameData_, mapTemplates_, skills_, tileSets_;
  std::vector<ByteArray> items_;
  int32_t resourceVersion_ = 0;
  std::vector<ByteArray> musicFiles_;
};

}  // namespace kvo::server
