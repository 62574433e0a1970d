// The packaged map grid reader, then the flag masks and every lookup over what it accepts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "world/TileMap.h"
#include "world/formats/MapGrid.h"
#include "fuzz_variant.h"

using namespace kvo;

// Runs when the decoder accepts the input; a FormatError ends the run before the shared variant is
// touched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  formats::MapGrid grid;
  try {
    grid = formats::decodeMapGrid(std::span<const uint8_t>(data, size));
  } catch (const formats::FormatError&) {
    return 0;
  }
  TileMap& tm = fuzz::variant().tileMap();
  tm.setGrid(grid.width, grid.height, grid.cells);
  tm.tileType = {{TileMap::T_TOP, TileMap::T_LEFT}};
  tm.tileIndex = {{{1, 3}, {-1, 2}}};
  tm.loadMap(1);
  // These pixels lie on both sides of the map's edges and of a tile boundary: 23 / 24 is column 0
  // and 24 / 24 is column 1. Integer division turns -1 into 0, so the tile lookup below gets no
  // negative index.
  for (int px : {-1, 0, 23, 24, tm.pxw - 1, tm.pxw, tm.pxw + 30})
    for (int py : {-1, 0, tm.pxh - 1, tm.pxh}) {
      tm.tileTypeAt(px, py, TileMap::T_TOP);
      tm.tileTypeAtPixel(px, py);
      tm.tileTypeAt(px / 24, py / 24);
      tm.setTileTypeAtPixel(px, py, TileMap::T_HALF);
      tm.killTileTypeAt(px, py, TileMap::T_HALF);
    }
  return 0;
}
