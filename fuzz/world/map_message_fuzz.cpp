// The map messages on one variant: the first byte picks the tile sets (-82), the server's
// grid with its map information (-28/10), or the map information alone on a loaded grid.
// Whatever arrives, the variant must end up on the game screen, not stuck loading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/Message.h"
#include "shell/GameCanvas.h"
#include "protocol/MapLoader.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "fuzz_variant.h"

using namespace kvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Main& main = fuzz::variant();
  TileMap& tm = main.tileMap();
  tm.tileType = {{TileMap::T_TOP}};
  tm.tileIndex = {{{1}}};
  Message msg(static_cast<int8_t>(-24), ByteArray(data + 1, data + size));
  MapLoader& loader = main.mapLoader();
  try {
    switch (data[0] % 3) {
      case 0:
        loader.onTileSets(msg);
        break;
      case 1:
        loader.onMapTemplate(msg);
        break;
      default:
        tm.setGrid(20, 10, std::vector<uint8_t>(200, 1));
        main.world().isLoadingMap = true;
        loader.loadInfoMap(msg);
        if (main.world().isLoadingMap) std::abort();  // a black screen
        break;
    }
  } catch (const std::exception&) {
    // Reported by the dispatcher in the client.
  }
  return 0;
}
