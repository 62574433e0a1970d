#pragma once
// The versioned game data the server hands out: the -87 tables, the map templates
// (-28/6), the skills (-28/7), the item data (-28/8) and the tile sets (-82), built once
// from the shared sources. Each version is derived from the bytes of its part, so it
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

 private:
  int8_t vsData_ = 0, vsMap_ = 0, vsSkill_ = 0, vsItem_ = 0;
  ByteArray gameData_, mapTemplates_, skills_, tileSets_;
  std::vector<ByteArray> items_;
};

}  // namespace kvo::server
