// Cell flags of the tile grid: lookups by pixel and by tile, building the masks from the
// tile sets, and reading the packaged grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/mSystem.h"
#include "world/TileMap.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo {
namespace {

class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSystem::setLogSink([this](std::string_view line) { logLines.emplace_back(line); });
  }
  void TearDown() override { mSystem::setLogSink({}); }

  // A 3 x 2 grid: graphic 1 on the first row, 0 and 200 on the second.
  TileMap& grid3x2() {
    TileMap& tm = v.main->tileMap();
    tm.setGrid(3, 2, {1, 1, 1, 0, 200, 0});
    return tm;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : logLines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  test::HeadlessVariant v;
  std::vector<std::string> logLines;
};

TEST_F(TileTest, PixelLookupIsFalseOutsideAndNeedsEveryBit) {
  TileMap& tm = grid3x2();
  tm.types[1] = TileMap::T_TOP | TileMap::T_LEFT;
  struct Case { int px, py, t; bool expected; };
  const Case cases[] = {
      {24, 0, TileMap::T_TOP, true},
      {47, 23, TileMap::T_TOP | TileMap::T_LEFT, true},
      {30, 5, TileMap::T_TOP | TileMap::T_RIGHT, false},  // one bit of two is not enough
      {-1, 0, TileMap::T_TOP, false},                     // left of the grid
      {0, -1, TileMap::T_TOP, false},                     // above it
      {72, 0, TileMap::T_TOP, false},                     // right of it: must not wrap a row
      {24, 48, TileMap::T_TOP, false},                    // below it
  };
  for (const auto& c : cases)
    EXPECT_EQ(tm.tileTypeAt(c.px, c.py, c.t), c.expected) << c.px << "," << c.py;
}

TEST_F(TileTest, NoGridMeansNoFlagsAnywhere) {
  TileMap& tm = v.main->tileMap();
  EXPECT_FALSE(tm.tileTypeAt(0, 0, 0));
  EXPECT_EQ(tm.tileTypeAtPixel(0, 0), TileMap::OUTSIDE);
  EXPECT_EQ(tm.tileTypeAt(0, 0), TileMap::OUTSIDE);
}

TEST_F(TileTest, CellValueIs1000OutsideTheGrid) {
  TileMap& tm = grid3x2();
  tm.types[5] = 6;
  EXPECT_EQ(tm.tileTypeAt(2, 1), 6);
  EXPECT_EQ(tm.tileTypeAtPixel(71, 47), 6);
  for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}})
    EXPECT_EQ(tm.tileTypeAt(x, y), TileMap::OUTSIDE) << x << "," << y;
  for (auto [px, py] : {std::pair{72, 0}, {0, 48}, {-1, 0}})
    EXPECT_EQ(tm.tileTypeAtPixel(px, py), TileMap::OUTSIDE) << px << "," << py;
}

TEST_F(TileTest, SetAndKillChangeOnlyTheirBitAndIgnoreOutside) {
  TileMap& tm = grid3x2();
  tm.setTileTypeAtPixel(30, 30, TileMap::T_TOP);
  tm.setTileTypeAtPixel(30, 30, TileMap::T_HALF);
  tm.killTileTypeAt(30, 30, TileMap::T_TOP);
  tm.setTileTypeAtPixel(500, 500, TileMap::T_TOP);
  EXPECT_EQ(tm.types, (std::vector<int32_t>{0, 0, 0, 0, TileMap::T_HALF, 0}));
}

TEST_F(TileTest, LoadMapOrsTheFlagsOfEveryGroupListingTheGraphic) {
  TileMap& tm = grid3x2();
  // Set 1: ground {1} stands, {1, 0} blocks on the left; graphic 200 is -56 as a signed byte.
  tm.tileType = {{TileMap::T_TOP, TileMap::T_LEFT, TileMap::T_BOTTOM}};
  tm.tileIndex = {{{1}, {1, 0}, {-56}}};
  ASSERT_TRUE(tm.loadMap(1));
  EXPECT_EQ(tm.types, (std::vector<int32_t>{6, 6, 6, 4, TileMap::T_BOTTOM, 4}));
  EXPECT_EQ(tm.pxw, 72);
  EXPECT_EQ(tm.pxh, 48);
  EXPECT_TRUE(logged("load tile ID= 1"));
}

TEST_F(TileTest, LoadMapWithAnUnknownSetReportsErrorLoadMap) {
  TileMap& tm = grid3x2();
  tm.tileType = {{TileMap::T_TOP}};
  tm.tileIndex = {{{1}}};
  EXPECT_FALSE(tm.loadMap(2));
  EXPECT_FALSE(tm.loadMap(0));
  EXPECT_TRUE(logged("Error Load Map"));
}

TEST_F(TileTest, PackagedGridIsReadAndABadOneRefusedWithAClearLine) {
  v.writeResource("mymap/5", {2, 2, 1, 2, 3, 4});
  v.writeResource("mymap/6", {4, 4, 1, 2, 3});  // says 16 cells, holds 3
  TileMap& tm = v.main->tileMap();
  tm.loadMapFromResource(5);
  EXPECT_EQ(tm.tmw, 2);
  EXPECT_EQ(tm.tmh, 2);
  EXPECT_EQ(tm.maps, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(tm.types, (std::vector<int32_t>(4, 0)));

  EXPECT_THROW(tm.loadMapFromResource(6), std::runtime_error);
  EXPECT_TRUE(logged("map grid /mymap/6 refused"));
  EXPECT_THROW(tm.loadMapFromResource(7), std::runtime_error);
  EXPECT_TRUE(logged("map grid /mymap/7 is missing"));
}

}  // namespace
}  // namespace kvo
