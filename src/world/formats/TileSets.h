#pragma once
// The tile sets of command -82: set count (byte); per set a group count (byte); per group
// its flag value (int32), a graphic count (byte) and that many graphic numbers (signed
// bytes). A cell's flag mask is the OR of the flags of every group listing its graphic.
// Our generated sets only use graphic numbers 0 to 127, so signed and unsigned agree.
#include <cstdint>
#include <span>
#include <vector>

#include "world/formats/FormatBytes.h"

namespace kvo::formats {

struct TileGroup {
  int32_t flag = 0;
  std::vector<int8_t> graphics;
};
using TileSet = std::vector<TileGroup>;

// The payload after the command byte. Throws FormatError when a count exceeds 127.
Bytes encodeTileSets(const std::vector<TileSet>& sets);
// Throws FormatError for negative counts, cut-short data or trailing bytes.
std::vector<TileSet> decodeTileSets(std::span<const uint8_t> data);

// The flag mask a set gives to one graphic number.
int32_t flagsOf(const TileSet& set, int graphic);

}  // namespace kvo::formats
