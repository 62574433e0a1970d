/*
 * Converts tile sets to and from nested counted lists, and combines the flags of the groups that
 * list a graphic.
 */
#include "world/formats/TileSets.h"

#include <algorithm>
#include <string>

namespace kvo::formats {

namespace {

// The decoder reads counts as signed bytes, so 128 would come back as -128; hence the limit of
// 127.
void putCount(ByteSink& out, size_t n, const char* what) {
  if (n > 127) throw FormatError(std::string("tile sets: too many ") + what + " (" + std::to_string(n) + ")");
  out.u8(static_cast<int>(n));
}

}  // namespace

Bytes encodeTileSets(const std::vector<TileSet>& sets) {
  ByteSink out;
  putCount(out, sets.size(), "sets");
  for (const auto& set : sets) {
    putCount(out, set.size(), "groups");
    for (const auto& group : set) {
      out.i32(group.flag);
      putCount(out, group.graphics.size(), "graphics");
      for (int8_t g : group.graphics) out.u8(g);
    }
  }
  return out.take();
}

std::vector<TileSet> decodeTileSets(std::span<const uint8_t> data) {
  ByteSource in(data, "tile sets");
  std::vector<TileSet> sets(in.count(in.i8(), 1));
  for (auto& set : sets) {
    // A group takes at least five bytes: four for the flag and one for its graphic count.
    set.resize(in.count(in.i8(), 5));
    for (auto& group : set) {
      group.flag = in.i32();
      const size_t n = in.count(in.i8(), 1);
      for (size_t i = 0; i < n; ++i) group.graphics.push_back(in.i8());
    }
  }
  in.expectEnd();
  return sets;
}

// The graphic is narrowed to the stored signed form before comparing, so 200 matches -56.
int32_t flagsOf(const TileSet& set, int graphic) {
  int32_t mask = 0;
  for (const auto& group : set)
    if (std::find(group.graphics.begin(), group.graphics.end(), static_cast<int8_t>(graphic)) != group.graphics.end())
      mask |= group.flag;
  return mask;
}

}  // namespace kvo::formats
