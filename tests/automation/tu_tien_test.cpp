// The cultivation realm ladder at its boundaries and the realm block as drawn: the name with
// the closed-door mark, the bar from the realm pictures clipped to the percentage, and the
// text bar when there are no pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "automation/TuTien.h"
#include "platform/DrawCommand.h"
#include "platform/LoopEngine.h"
#include "platform/mGraphics.h"

namespace kvo::test {
namespace {

// Pairs of powers one apart show that a boundary belongs to the upper realm: 4'999 is still the
// first realm at 99 percent, 5'000 is the second at 0. Fractions are cut off, not rounded, and the
// bar has eight cells filled the same way: 66 percent gives 66 * 8 / 100 = 5 cells, 99 percent
// gives 7. So a full bar needs 100 percent, which these cases reach only at the top of the last
// realm. Below zero counts as zero.
TEST(TuTienLadder, RealmsAtTheirBoundaries) {
  struct Case {
    int64_t power;
    const char* name;
    int32_t percent;
    const char* bar;
  };
  // The last row is close to the 64-bit limit: multiplying such a power by 100 before capping it
  // would overflow.
  const std::vector<Case> cases = {
      {-5, "Luyện Khí Tầng 1", 0, "[        ]"},
      {0, "Luyện Khí Tầng 1", 0, "[        ]"},
      {4'999, "Luyện Khí Tầng 1", 99, "[------- ]"},
      {5'000, "Luyện Khí Tầng 2", 0, "[        ]"},
      {1'499'999, "Luyện Khí Viên Mãn", 99, "[------- ]"},
      {1'500'000, "Trúc Cơ Sơ Kỳ", 0, "[        ]"},
      {24'999'999'999, "Dương Thực Cảnh", 99, "[------- ]"},
      {25'000'000'000, "Khuy Niết Sơ Kỳ", 0, "[        ]"},
      {149'999'999'999, "Thiên Nhân Ngũ Suy", 99, "[------- ]"},
      {150'000'000'000, "Không Niết Sơ Kỳ", 0, "[        ]"},
      {229'999'999'999, "Kim Tôn Cảnh", 99, "[------- ]"},
      {240'000'000'000, "Không Kiếp Trung Kỳ", 66, "[-----   ]"},
      {255'000'000'000, "Đạp Thiên Kiều 1", 0, "[        ]"},
      {268'500'000'000, "Đạp Thiên Kiều 5", 50, "[----    ]"},
      {281'999'999'999, "Đạp Thiên Kiều 9", 99, "[------- ]"},
      {282'000'000'000, "Đạp Thiên Sơ Kỳ", 0, "[        ]"},
      {297'000'000'000, "Đạp Thiên Đỉnh Phong", 0, "[        ]"},
      {299'999'999'999, "Đạp Thiên Đỉnh Phong", 99, "[------- ]"},
      {300'000'000'000, "Đạp Thiên Đỉnh Phong", 100, "[--------]"},
      {9'000'000'000'000'000'000, "Đạp Thiên Đỉnh Phong", 100, "[--------]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    const auto info = TuTien::GetInfo(c.power);
    EXPECT_EQ(info.realm->name, c.name);
    EXPECT_EQ(info.percent, c.percent);
    EXPECT_EQ(info.progressBarText, c.bar);
  }
}

// Each realm must start at the previous one's end, with no gap or overlap, so every power from
// zero up to the top has exactly one realm.
TEST(TuTienLadder, EightyTwoRealmsEachStartingWhereTheLastEnded) {
  const auto& ladder = TuTien::realms();
  // Stops the test on a wrong size, before the fixed indexes below are read.
  ASSERT_EQ(ladder.size(), TuTien::REALM_COUNT);
  EXPECT_EQ(ladder.front().minPower, 0);
  EXPECT_EQ(ladder.back().maxPower, 300'000'000'000);
  for (size_t i = 1; i < ladder.size(); ++i) {
    EXPECT_EQ(ladder[i].minPower, ladder[i - 1].maxPower) << ladder[i].name;
    EXPECT_LT(ladder[i].minPower, ladder[i].maxPower) << ladder[i].name;
  }
  // Index 35 is the realm the ladder cases find at 24'999'999'999, so the first step ends where
  // index 36 begins, at 25'000'000'000.
  EXPECT_EQ(ladder[35].name, "Dương Thực Cảnh");
  EXPECT_EQ(ladder[35].stepName, "Bước 1");
  EXPECT_EQ(ladder[36].stepName, "Bước 2");
  EXPECT_EQ(ladder[53].step, 3);
  EXPECT_EQ(ladder[78].step, 4);
}

// Paints into g, which only records commands. Nothing clears it between paints, so texts() returns
// the strings of all paints so far, in drawing order.
class TuTienPaint : public ::testing::Test {
 protected:
  TuTienPaint() {
    EngineConfig config;
    config.dataDir = std::filesystem::temp_directory_path();
    config.manualClock = true;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  }
  // The tests depend on the size of the picture, which sets the width of the bar, and not on its
  // colour.
  static Image solid(int w, int h) { return *Image::createRGBImage(std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFF00FF00u), w, h); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& c : g.commands())
      if (const auto* s = std::get_if<DrawString>(&c)) out.push_back(s->text);
    return out;
  }
  std::unique_ptr<LoopEngine> engine;
  mGraphics g;
};

TEST_F(TuTienPaint, TheRealmPicturesMakeTheBarAndTheClosedDoorMarksTheName) {
  int loads = 0;
  TuTien t(engine->fonts(), [&](std::string_view) -> std::optional<Image> {
    ++loads;
    return solid(60, 6);
  });
  // The status text puts the mark behind the name, and the power gives the 50 percent looked for
  // below. The second paint has an empty status and must show the bare name.
  t.PaintPet2TuTien(g, 100, 999, 268'500'000'000, "Đang Bế quan");
  t.PaintPet2TuTien(g, 100, 999, 0, "");
  // Two paints with two loads in all mean that the pictures are kept after the first paint;
  // loading them per paint would give four.
  EXPECT_EQ(loads, 2) << "each picture is loaded once";
  const auto drawn = texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Đạp Thiên Kiều 5 (BQ)"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "50%"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Luyện Khí Tầng 1"), drawn.end());
  // Half of the 60 wide picture is a clip 30 wide. Checking x as well keeps some other clip of
  // that width from passing for the fill.
  bool clippedToHalf = false;
  for (const auto& c : g.commands())
    if (const auto* clip = std::get_if<SetClip>(&c); clip && clip->w == 30 && clip->x == 140) clippedToHalf = true;
  EXPECT_TRUE(clippedToHalf) << "the fill shows half of the 60 wide frame";
}

TEST_F(TuTienPaint, WithoutPicturesTheTextBarStandsInForTheBar) {
  // The loader finds nothing, so the bar and the percentage must come as one string, whereas with
  // pictures the percentage is drawn alone.
  TuTien t(engine->fonts(), [](std::string_view) { return std::nullopt; });
  t.PaintPet2TuTien(g, 10, 0, 4'999, "");
  const auto drawn = texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "[------- ] 99%"), drawn.end());
}

}  // namespace
}  // namespace kvo::test
