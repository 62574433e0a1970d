#pragma once
// The packaged map grid "/mymap/<id>": width in tiles (1 byte), height in tiles (1 byte),
// then width x height cells of one byte each (tile graphic 0 to 255), row by row.
#include <cstdint>
#include <span>
#include <vector>

#include "world/formats/FormatBytes.h"

namespace kvo::formats {

struct MapGrid {
  int width = 0;   // tiles, 1 to 255
  int height = 0;  // tiles, 1 to 255
  std::vector<uint8_t> cells;  // width * height, cell index = y * width + x

  uint8_t at(int x, int y) const { return cells[static_cast<size_t>(y * width + x)]; }
};

// Throws FormatError when the sizes are out of range or do not match the cells.
Bytes encodeMapGrid(const MapGrid& grid);
// Throws FormatError for a zero size, missing cells or trailing bytes.
MapGrid decodeMapGrid(std::span<const uint8_t> data);

}  // namespace kvo::formats
