#include "world/TileMap.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/base/mSystem.h"
#include "world/formats/MapGrid.h"
#include "world/BgItem.h"
#include "world/Waypoint.h"

namespace kvo {

namespace {

template <size_t N>
bool contains(const std::array<int32_t, N>& ids, int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool containsAny(std::initializer_list<int32_t> ids, int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

TileMap::~TileMap() = default;

bool TileMap::cellIndexOfPixel(int px, int py, size_t& index) const {
  if (types.empty() || tmw <= 0 || px < 0 || py < 0) return false;
  const int64_t tx = px / size;
  const int64_t ty = py / size;
  if (tx >= tmw) return false;
  const int64_t i = ty * tmw + tx;
  if (i >= static_cast<int64_t>(types.size())) return false;
  index = static_cast<size_t>(i);
  return true;
}

bool TileMap::tileTypeAt(int px, int py, int t) const {
  size_t i = 0;
  if (!cellIndexOfPixel(px, py, i)) return false;
  return (types[i] & t) == t;
}

int TileMap::tileTypeAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= tmw || y >= tmh) return OUTSIDE;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(tmw) + static_cast<size_t>(x);
  return i < types.size() ? types[i] : OUTSIDE;
}

int TileMap::tileTypeAtPixel(int px, int py) const {
  size_t i = 0;
  return cellIndexOfPixel(px, py, i) ? types[i] : OUTSIDE;
}

void TileMap::setTileTypeAtPixel(int px, int py, int t) {
  size_t i = 0;
  if (cellIndexOfPixel(px, py, i)) types[i] |= t;
}

void TileMap::killTileTypeAt(int px, int py, int t) {
  size_t i = 0;
  if (cellIndexOfPixel(px, py, i)) types[i] &= ~t;
}

int TileMap::tileXofPixel(int px) const { return px / size * size; }

int TileMap::tileYofPixel(int py) const { return py / size * size; }

void TileMap::setTile(int index, const std::vector<int32_t>& mapsArr, int type) {
  if (index < 0 || static_cast<size_t>(index) >= maps.size() || maps.size() != types.size()) return;
  // Tile sets carry graphic numbers as signed bytes; compare them as the cells' 0..255.
  const int32_t cell = maps[static_cast<size_t>(index)];
  for (int32_t graphic : mapsArr) {
    if ((graphic & 0xFF) == cell) {
      types[static_cast<size_t>(index)] |= type;
      return;
    }
  }
}

void TileMap::setGrid(int width, int height, const std::vector<uint8_t>& cells) {
  tmw = width;
  tmh = height;
  maps.assign(cells.begin(), cells.end());
  types.assign(maps.size(), 0);
  pxw = tmw * size;
  pxh = tmh * size;
}

void TileMap::clearGrid() {
  maps.clear();
  types.clear();
}

bool TileMap::loadMap(int tileId) {
  pxw = tmw * size;
  pxh = tmh * size;
  mSystem::debug("load tile ID= " + std::to_string(tileId));
  const int set = tileId - 1;
  if (set < 0 || static_cast<size_t>(set) >= tileType.size() ||
      static_cast<size_t>(set) >= tileIndex.size() || maps.empty() ||
      maps.size() != types.size()) {
    mSystem::error("Error Load Map");
    return false;
  }
  const auto& flags = tileType[static_cast<size_t>(set)];
  const auto& groups = tileIndex[static_cast<size_t>(set)];
  const size_t groupCount = std::min(flags.size(), groups.size());
  for (size_t i = 0; i < maps.size(); ++i) {
    for (size_t j = 0; j < groupCount; ++j) setTile(static_cast<int>(i), groups[j], flags[j]);
  }
  return true;
}

void TileMap::loadMapFromResource(int mapId) {
  // Two size bytes and at most 255 x 255 cells; anything longer is not a grid.
  constexpr std::streamsize MAX_GRID_BYTES = 2 + 255 * 255 + 1;
  const auto file = resourcesDir_ / "mymap" / std::to_string(mapId);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const std::string error = "map grid /mymap/" + std::to_string(mapId) + " is missing";
    mSystem::error(error);
    throw std::runtime_error(error);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(MAX_GRID_BYTES));
  in.read(reinterpret_cast<char*>(bytes.data()), MAX_GRID_BYTES);
  bytes.resize(static_cast<size_t>(in.gcount()));
  formats::MapGrid grid;
  try {
    grid = formats::decodeMapGrid(bytes);
  } catch (const formats::FormatError& e) {
    const std::string error =
        "map grid /mymap/" + std::to_string(mapId) + " refused: " + e.what();
    mSystem::error(error);
    throw std::runtime_error(error);
  }
  setGrid(grid.width, grid.height, grid.cells);
}

bool TileMap::isOfflineMap() const { return contains(offlineId, mapID); }

bool TileMap::isInAirMap() const { return containsAny({45, 46, 48}, mapID); }

bool TileMap::isTrainingMap() const { return containsAny({39, 40, 41}, mapID); }

bool TileMap::isVoDaiMap() const { return containsAny({51, 103, 112, 113, 129, 130}, mapID); }

bool TileMap::isDoubleMap() const {
  return isMapDouble || containsAny({45, 46, 48, 51, 52, 103, 112, 113, 115, 117, 118, 119, 120,
                                     121, 125, 129, 130},
                                    mapID);
}

bool TileMap::isWaterEff() const { return !containsAny({54, 55, 56, 57, 138, 167}, mapID); }

bool TileMap::mapPhuBang(int32_t phuBangMapId) const {
  return phuBangMapId >= 0 && phuBangMapId == mapID;
}

BgItem* TileMap::getBIById(int id) const {
  for (const auto& item : vItemBg) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

bool TileMap::isExistMoreOne(int id) const {
  return std::count_if(vItemBg.begin(), vItemBg.end(),
                       [id](const auto& item) { return item->id == id; }) > 1;
}

}  // namespace kvo
