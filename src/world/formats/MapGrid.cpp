/*
 * Writes a map grid as two size bytes and its cells, and reads it back; both directions refuse an
 * empty size and a cell count other than width times height.
 */
#include "world/formats/MapGrid.h"

#include <string>

namespace kvo::formats {

Bytes encodeMapGrid(const MapGrid& grid) {
  if (grid.width < 1 || grid.width > 255 || grid.height < 1 || grid.height > 255)
    throw FormatError("map grid: size " + std::to_string(grid.width) + "x" + std::to_string(grid.height) +
                      " out of range");
  // The size check above has to come first: it limits the product to 255 x 255 = 65025, which
  // cannot overflow an int.
  if (grid.cells.size() != static_cast<size_t>(grid.width * grid.height))
    throw FormatError("map grid: " + std::to_string(grid.cells.size()) + " cells for " +
                      std::to_string(grid.width) + "x" + std::to_string(grid.height));
  ByteSink out;
  out.u8(grid.width);
  out.u8(grid.height);
  out.bytes(grid.cells);
  return out.take();
}

MapGrid decodeMapGrid(std::span<const uint8_t> data) {
  ByteSource in(data, "map grid");
  MapGrid grid;
  grid.width = in.u8();
  grid.height = in.u8();
  if (grid.width == 0 || grid.height == 0) in.fail("empty size");
  const auto cells = in.bytes(static_cast<size_t>(grid.width * grid.height));
  grid.cells.assign(cells.begin(), cells.end());
  in.expectEnd();
  return grid;
}

}  // namespace kvo::formats
