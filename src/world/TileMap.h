#pragma once
// The map currently shown by one variant: its tile grid, the per-cell flag masks built from
// the tile sets, its exits and background items, and the map-kind tests the game relies on.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "world/MyVector.h"

namespace kvo {

class Waypoint;
class BgItem;

class TileMap {
 public:
  // resourcesDir: where the packaged grids "mymap/<id>" are read from.
  explicit TileMap(std::filesystem::path resourcesDir) : resourcesDir_(std::move(resourcesDir)) {}
  ~TileMap();
  TileMap(const TileMap&) = delete;
  TileMap& operator=(const TileMap&) = delete;

  // Flag bits of a cell, as the rest of the client tests them.
  static constexpr int32_t T_TOP = 2;        // surface one stands on
  static constexpr int32_t T_LEFT = 4;       // side block
  static constexpr int32_t T_RIGHT = 8;      // side block
  static constexpr int32_t T_HALF = 64;      // halves a running step; drawn differently
  static constexpr int32_t T_DRAW1 = 256;    // changes how the tile is drawn
  static constexpr int32_t T_DRAW2 = 512;    // changes how the tile is drawn
  static constexpr int32_t T_BOTTOM = 8192;  // tested when jumping, flying, tapping below
  static constexpr int32_t OUTSIDE = 1000;   // cell value reported outside the grid

  int32_t tmw = 0, tmh = 0;
  int32_t pxw = 0, pxh = 0;
  int8_t size = 24;
  std::vector<int32_t> maps;
  std::vector<int32_t> types;
  int32_t tileID = 0, lastTileID = -1;
  std::vector<std::vector<int32_t>> tileType;
  std::vector<std::vector<std::vector<int32_t>>> tileIndex;
  int32_t mapID = 0;
  int32_t zoneID = 0;
  int8_t planetID = 0, lastPlanetId = -1;
  int32_t bgID = 0, lastBgID = -1;
  int32_t bgType = 0, lastType = -1;
  int32_t typeMap = 0;
  std::string mapName;
  bool isMapDouble = false;
  int8_t versionMap = 1;
  MyVector<std::shared_ptr<Waypoint>> vGo;
  MyVector<std::shared_ptr<BgItem>> vItemBg;
  MyVector<std::shared_ptr<BgItem>> vCurrItem;
  std::vector<std::string> mapNames;

  static constexpr std::array<int32_t, 6> offlineId{21, 22, 23, 39, 40, 41};
  static constexpr std::array<int32_t, 6> highterId{21, 22, 23, 24, 25, 26};
  static constexpr std::array<int32_t, 3> toOfflineId{0, 7, 14};
  static constexpr int32_t sizeMiniMap = 2;
  static constexpr std::array<int32_t, 2> colorMini{0x503A0A, 0x866318};

  // Flags of the cell under a pixel: true only when every bit of t is set there.
  bool tileTypeAt(int px, int py, int t) const;
  // Flag mask of a cell by tile coordinates; OUTSIDE beyond the grid.
  int tileTypeAt(int x, int y) const;
  int tileTypeAtPixel(int px, int py) const;
  void setTileTypeAtPixel(int px, int py, int t);
  void killTileTypeAt(int px, int py, int t);
  int tileXofPixel(int px) const;
  int tileYofPixel(int py) const;
  // ORs type into types[index] when maps[index] is one of mapsArr.
  void setTile(int index, const std::vector<int32_t>& mapsArr, int type);

  // Replaces the grid: maps from the cell bytes, types zeroed, pixel size from tmw/tmh.
  void setGrid(int width, int height, const std::vector<uint8_t>& cells);
  // Drops the grid (before a new one is read).
  void clearGrid();
  // Builds the flag masks from tile set tileId; false ("Error Load Map" logged) when the
  // set does not exist or the grid is missing.
  bool loadMap(int tileId);
  // Reads the packaged grid "/mymap/<id>"; logs and throws std::runtime_error when it is
  // missing or its declared size does not match its bytes.
  void loadMapFromResource(int mapId);

  bool isOfflineMap() const;
  bool isInAirMap() const;
  bool isTrainingMap() const;
  bool isVoDaiMap() const;
  bool isDoubleMap() const;
  bool isWaterEff() const;
  // The current map is the instance dungeon of the record (GameScr.phuBangMapId).
  bool mapPhuBang(int32_t phuBangMapId) const;
  BgItem* getBIById(int id) const;
  // True when a template id occurs more than once among the background item templates.
  bool isExistMoreOne(int id) const;

 private:
  bool cellIndexOfPixel(int px, int py, size_t& index) const;

  std::filesystem::path resourcesDir_;
};

}  // namespace kvo
