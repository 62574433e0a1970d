// Bodies from the server's sprite sheets: the sheet's size from its name, the cell of each
// animation frame, one request per sheet, the scaled copy made once, and the sheets that are
// never drawn (no manifest entry, no size in the name).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "automation/Ctv2Loader.h"
#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"
#include "world/Char.h"

namespace kvo::test {
namespace {

TEST(Ctv2Sheet, SizeFromTheNamesTail) {
  using Size = std::optional<std::pair<int32_t, int32_t>>;
  const std::vector<std::pair<std::string, Size>> cases = {
      {"ctv2_nu_ninja_6x8", std::pair{6, 8}},
      {"ctv2_lao_tieu_6x4", std::pair{6, 4}},
      {"ctv2_x_12x3", std::pair{12, 3}},
      {"ctv2_hong", std::nullopt},
      {"ctv2_a_6x", std::nullopt},
      {"ctv2_a_x8", std::nullopt},
      {"ctv2_a_6x8x", std::nullopt},
      {"ctv2_a_0x8", std::nullopt},
      {"ctv2_a_-1x8", std::nullopt},
      {"ctv2_a_6y8", std::nullopt},
      {"ctv2_a_6x8_", std::nullopt},
  };
  for (const auto& [name, size] : cases) EXPECT_EQ(Ctv2Loader::sheetSize(name), size) << name;
}

TEST(Ctv2Sheet, TheCellOfEachFrame) {
  dispatch::Harness v;
  const Ctv2Loader loader(v.service, {});
  struct Case {
    const char* name;
    int32_t columns, rows, cf;
    int64_t tick;
    int32_t row, column;
  };
  const std::vector<Case> cases = {
      // 6x8: standing cycles row 0 over 4 columns, 12 ticks a column.
      {"ctv2_nu_ninja_6x8", 6, 8, 0, 0, 0, 0},
      {"ctv2_nu_ninja_6x8", 6, 8, 0, 11, 0, 0},
      {"ctv2_nu_ninja_6x8", 6, 8, 0, 12, 0, 1},
      {"ctv2_nu_ninja_6x8", 6, 8, 0, 47, 0, 3},
      {"ctv2_nu_ninja_6x8", 6, 8, 0, 48, 0, 0},
      // running (2 to 6) cycles row 1 over 6 columns, 3 ticks a column
      {"ctv2_nu_ninja_6x8", 6, 8, 3, 3, 1, 1},
      {"ctv2_nu_ninja_6x8", 6, 8, 6, 17, 1, 5},
      {"ctv2_nu_ninja_6x8", 6, 8, 2, 18, 1, 0},
      // 12 and 22 alternate row 5 between its 2 columns, 12 ticks each
      {"ctv2_nu_ninja_6x8", 6, 8, 12, 11, 5, 0},
      {"ctv2_nu_ninja_6x8", 6, 8, 12, 12, 5, 1},
      {"ctv2_nu_ninja_6x8", 6, 8, 22, 24, 5, 0},
      {"ctv2_nu_ninja_6x8", 6, 8, 7, 8, 6, 1},    // G: row 6, 2 frames, by 8
      {"ctv2_nu_ninja_6x8", 6, 8, 8, 5, 4, 1},    // E: row 4, 4 frames, by 5
      {"ctv2_nu_ninja_6x8", 6, 8, 10, 10, 2, 2},  // C: row 2, by 5
      {"ctv2_nu_ninja_6x8", 6, 8, 30, 9, 7, 3},   // H: row 7, by 3
      {"ctv2_nu_ninja_6x8", 6, 8, 23, 4, 3, 2},   // D: row 3, by 2
      {"ctv2_nu_ninja_6x8", 6, 8, 25, 24, 0, 2},  // any other: A
      // 6x4: E is the one-frame p2 (row 2) and stands still; H is p3 (row 3, 6 columns)
      {"ctv2_lao_tieu_6x4", 6, 4, 8, 999, 2, 0},
      {"ctv2_lao_tieu_6x4", 6, 4, 13, 6, 3, 2},
      {"ctv2_lao_tieu_6x4", 6, 4, 12, 999, 0, 0},
      // any other size: a single row serves every slot
      {"ctv2_mot_4x1", 4, 1, 3, 9, 0, 3},
      {"ctv2_mot_4x1", 4, 1, 9, 99, 0, 0},
      // a sheet with rows of its own
      {"ctv2_rong_lua_8x4", 8, 4, 4, 21, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cf " + std::to_string(c.cf) + " tick " + std::to_string(c.tick));
    const auto cell = loader.cellFor(c.name, c.columns, c.rows, c.cf, c.tick);
    EXPECT_EQ(cell.row, c.row);
    EXPECT_EQ(cell.column, c.column);
  }
}

class Ctv2Paint : public ::testing::Test {
 protected:
  Ctv2Paint() { body.body = 468; }
  static Image sheet(int w, int h, uint32_t rgba = 0xFF3060C0u) {
    return *Image::createRGBImage(std::vector<uint32_t>(static_cast<size_t>(w * h), rgba), w, h);
  }
  int requests() const { return v.sent.count(cmd::toServer::IMAGE_BY_NAME); }
  std::vector<DrawRegion> regions() const {
    std::vector<DrawRegion> out;
    for (const auto& c : g.commands())
      if (const auto* r = std::get_if<DrawRegion>(&c)) out.push_back(*r);
    return out;
  }

  dispatch::Harness v;
  int64_t tick = 0;
  Ctv2Loader loader{v.service, [this] { return tick; }};
  mGraphics g;
  Char body;
};

TEST_F(Ctv2Paint, OneRequestThenTheSheetScaledOnceAndUsedFromThenOn) {
  EXPECT_FALSE(loader.Paint(g, &body, 100, 200, 1, 0, Transform::NONE));
  EXPECT_FALSE(loader.Paint(g, &body, 100, 200, 1, 0, Transform::NONE));
  EXPECT_EQ(requests(), 1);
  EXPECT_EQ(v.sent.last(cmd::toServer::IMAGE_BY_NAME).size(), 2u + std::string("ctv2_nu_ninja_6x8").size());

  g.zoomLevel = 2;
  loader.OnImageArrived("ctv2_nu_ninja_6x8", sheet(336, 448));
  tick = 12;
  ASSERT_TRUE(loader.Paint(g, &body, 100, 200, 1, 0, Transform::MIRROR));
  ASSERT_EQ(regions().size(), 1u);
  const DrawRegion first = regions()[0];
  EXPECT_EQ(first.image.getWidth(), 6 * 56 * 2);
  EXPECT_EQ(first.image.getHeight(), 8 * 56 * 2);
  EXPECT_EQ(std::vector<int>({first.srcX, first.srcY, first.srcW, first.srcH}), std::vector<int>({56, 0, 56, 56}));
  EXPECT_EQ(std::vector<int>({first.x, first.y}), std::vector<int>({100, 212}));  // the feet anchor
  EXPECT_EQ(first.anchor, Anchor::BOTTOM | Anchor::HCENTER);
  EXPECT_EQ(first.transform, Transform::MIRROR);

  // A second arrival replaces the cached sheet, not the scaled copy; a zoom change keeps it.
  loader.OnImageArrived("ctv2_nu_ninja_6x8", sheet(100, 100, 0xFF00FF00u));
  g.zoomLevel = 3;
  ASSERT_TRUE(loader.Paint(g, &body, 100, 200, 1, 0, Transform::NONE));
  EXPECT_EQ(regions().back().image, first.image);
  EXPECT_EQ(requests(), 1);
}

TEST_F(Ctv2Paint, SheetsThatAreNeverDrawn) {
  dispatch::DispatchLog log;
  // No manifest entry names it: kept, never drawn.
  loader.OnImageArrived("ctv2_khac_4x4", sheet(224, 224));
  EXPECT_TRUE(loader.cached("ctv2_khac_4x4"));
  body.body = 1;
  EXPECT_FALSE(loader.Paint(g, &body, 0, 0, 1, 0, 0));
  EXPECT_EQ(requests(), 0);
  // Not a sheet's name, or no picture: not kept.
  loader.OnImageArrived("icon_1", sheet(4, 4));
  loader.OnImageArrived("ctv2_nu_ninja_6x8", std::nullopt);
  EXPECT_FALSE(loader.cached("icon_1"));
  EXPECT_FALSE(loader.cached("ctv2_nu_ninja_6x8"));
  // No size in the name: declined every time, said once.
  Ctv2Loader odd(v.service, {}, {{470, "ctv2_hong"}}, {});
  odd.OnImageArrived("ctv2_hong", sheet(56, 56));
  body.body = 470;
  EXPECT_FALSE(odd.Paint(g, &body, 0, 0, 1, 0, 0));
  EXPECT_FALSE(odd.Paint(g, &body, 0, 0, 1, 0, 0));
  EXPECT_FALSE(odd.scaled("ctv2_hong"));
  const auto said = std::count_if(log.lines.begin(), log.lines.end(),
                                  [](const std::string& l) { return l.find("ctv2_hong") != std::string::npos; });
  EXPECT_EQ(said, 2);  // its arrival, and the size it lacks once
  EXPECT_FALSE(loader.Paint(g, nullptr, 0, 0, 1, 0, 0));
}

}  // namespace
}  // namespace kvo::test
