// Drawing of a loaded map: everything on it is shown readably, with placeholders where the
// packaged pictures are missing, and only labels in view count as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo {
namespace {

// Loads one small map through the real map-entry message, paints the game screen once into the
// recorded command list of the graphics object, and judges the picture by searching that list for
// strings and filled rectangles. Each test starts from the same map and adds what it needs before
// painting. Map positions become screen positions by subtracting the camera's cmx and cmy. Tiles
// are 24 pixels, so the map is 1440 by 384 and its ground row starts at y 240, where the
// characters, the monster, the NPC and the item are placed.
constexpr int W = 60, H = 16, GROUND_ROW = 10;

class MapPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Main& m = *v.main;
    m.service().setSession(&sent);
    m.tileMap().tileType = {{TileMap::T_TOP}};
    m.tileMap().tileIndex = {{{1}}};
    MobTemplate mob;
    mob.name = "Khủng long";
    m.world().arrMobTemplate = {mob};
    auto npc = std::make_shared<NpcTemplate>();
    npc->name = "Ông Gôhan";
    m.world().arrNpcTemplate = {npc};
    m.world().myCharz()->cName = "Tôi";
    // The braces make a vector of two elements, 60 and 16: the size header that the tiles follow.
    // Parentheses would instead make 60 elements of value 16.
    std::vector<uint8_t> grid{W, H};
    // Tiles follow row by row, so the x loop must stay inside. Value 1, the tile that was given
    // the T_TOP type above, fills row 10 only.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) grid.push_back(y == GROUND_ROW ? 1 : 0);
    v.writeResource("mymap/5", grid);
    m.gameCanvas().w = 480;
    m.gameCanvas().h = 270;

    test::MapInfoSpec info;
    info.cx = 200;
    info.cy = 240;
    // With a view 480 wide around x 200, the first exit is in sight and the second, from 1300 on,
    // is far outside it. The pair tests both sides of the label rule.
    info.exits = {{0, 120, 48, 240, false, false, "Rừng"}, {1300, 120, 1439, 240, false, false, "Xa lắm"}};
    info.mobs = {{0, 300, 240}};
    info.npcs = {{0, 150, 240}};
    info.items = {{1, 0, 260, 240}};
    Message msg = test::mapEntry(5, info);
    m.controller().onMessage(msg);
    auto other = std::make_shared<Char>();
    other->cName = "Bạn";
    other->cx = 330;
    other->cy = 240;
    m.mapState().vCharInMap.addElement(other);
    auto far = std::make_shared<Char>();
    far->cName = "Ở xa";
    far->cx = 1400;
    far->cy = 240;
    m.mapState().vCharInMap.addElement(far);
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& c : v.main->g().commands())
      if (const auto* s = std::get_if<DrawString>(&c)) out.push_back(s->text);
    return out;
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

TEST_F(MapPaintTest, ALoadedMapShowsEveryoneWithTheirNames) {
  Main& m = *v.main;
  // The checks search the whole command list, so drawing from before this paint must not be in it.
  m.g().xoaDanhSachLenh();
  m.gameScr().paint(m.g());
  const auto shown = texts();
  for (const char* name : {"Rừng", "Khủng long", "Ông Gôhan", "Bạn", "Tôi"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Xa lắm"), shown.end());  // out of view
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Ở xa"), shown.end());    // nor drawn at all

  // Ground tiles are drawn in the view's row of the ground, in the ground's colour.
  const int groundY = GROUND_ROW * 24 - m.gameScr().cmy;
  int groundTiles = 0;
  for (const auto& c : m.g().commands())
    if (const auto* r = std::get_if<FillRect>(&c)) groundTiles += r->y == groundY && r->w == 24;
  // A 480 pixel view spans 20 tiles of 24. At least is the right test, because a camera that
  // stands between tile borders shows parts of 21.
  EXPECT_GE(groundTiles, 480 / 24);

  const auto& labels = m.popUps().vPopups;
  // Labels are in the order of info.exits: 0 is the near exit, 1 the far one.
  EXPECT_TRUE(labels.elementAt(0)->isPaint);
  EXPECT_FALSE(labels.elementAt(1)->isPaint);
}

// Names at one place stack instead of covering each other (the own name keeps its place), an
// exit's label at the map's edge stays whole in the view, and a tap walk shows where it goes.
TEST_F(MapPaintTest, NamesStackLabelsStayInViewAndATapWalkIsMarked) {
  Main& m = *v.main;
  const auto me = m.world().myCharz();
  auto beside = std::make_shared<Char>();
  beside->cName = "Người Đứng Cạnh";
  beside->cx = me->cx;
  beside->cy = me->cy;
  m.mapState().vCharInMap.addElement(beside);
  GameScr& scr = m.gameScr();
  scr.clickMoving = true;
  scr.clickToX = me->cx + 100;
  scr.clickToY = me->cy;
  scr.clickMovingTimeOut = 30;
  m.g().xoaDanhSachLenh();
  scr.paint(m.g());

  // The pointer leads into the command list itself, so it holds only until the list changes:
  // nothing may be painted between this lookup and the checks on its result.
  auto drawnAt = [&](const std::string& text) -> const DrawString* {
    for (const auto& c : m.g().commands()) {
      const auto* s = std::get_if<DrawString>(&c);
      if (s && s->text == text && s->rgb != 0) return s;  // not the shadow
    }
    return nullptr;
  };
  const DrawString* mine = drawnAt("Tôi");
  const DrawString* theirs = drawnAt("Người Đứng Cạnh");
  ASSERT_TRUE(mine && theirs);
  EXPECT_EQ(mine->x, theirs->x);
  // Screen y grows downwards, so a difference of 9 or more means the other name is at least 9
  // pixels higher.
  EXPECT_GE(mine->y - theirs->y, 9) << "the later name moved up a line";
  EXPECT_GE(mine->y, me->cy - scr.cmy - 40) << "the own name sits just above the head";

  const DrawString* edge = drawnAt("Rừng");
  ASSERT_TRUE(edge);
  // The label's x is taken as its centre, so its left end is x minus half the text width.
  const int half = m.fonts().tahoma_7b_white.getWidth("Rừng") / 2;
  EXPECT_GE(edge->x - half, 0) << "the label of the exit at the left edge is cut off";

  size_t markerRows = 0;
  for (const auto& c : m.g().commands()) {
    const auto* r = std::get_if<FillRect>(&c);
    // Counts one-pixel-high rows that cross the tapped column. The right end is exclusive: a row
    // with x 97 and width 7 covers 97 to 103, so it counts for column 100 but not for 104.
    markerRows += r && r->h == 1 && r->x <= scr.clickToX - scr.cmx && r->x + r->w > scr.clickToX - scr.cmx;
  }
  EXPECT_GE(markerRows, 6u) << "the arrow over the tapped point";
}

}  // namespace
}  // namespace kvo
