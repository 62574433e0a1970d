/*
 * Turns a power value into a named realm with its progress and draws both as a title and a bar.
 * The stage table is flattened once into a ladder in which each realm starts where the one before
 * ends; GetInfo looks the power up there, and PaintPet2TuTien draws the result. The bar uses the
 * two realm pictures, else the game screen's own pair, else plain text.
 */
#include "automation/TuTien.h"

#include <algorithm>
#include <array>

#include "platform/DrawCommand.h"
#include "platform/mFont.h"
#include "platform/mGraphics.h"

namespace kvo {

namespace {

constexpr int FONT_SIZE = 7;
constexpr uint32_t YELLOW = 0xFFD200, WHITE = 0xFFFFFF, GREY = 0x555555;
constexpr int32_t TITLE_Y = 4, TU_VI_Y = 16, BAR_DX = 40, BAR_Y = 19, TEXT_Y_IMAGES = 18, TEXT_Y_GAME_BAR = 16;

constexpr int64_t B = 1'000'000'000;

// names and bounds run in parallel: bounds[i] is the power at which names[i] ends. No start is
// stored, so the bounds must rise through the whole table, across stages too.
struct Stage {
  std::vector<std::string> names;
  std::vector<int64_t> bounds;
  int32_t step;
};

std::vector<std::string> subStages(const std::string& stage) {
  return {stage + " Sơ Kỳ", stage + " Trung Kỳ", stage + " Hậu Kỳ", stage + " Viên Mãn"};
}

std::vector<Stage> stages() {
  std::vector<std::string> luyenKhi;
  for (int i = 1; i <= 9; ++i) luyenKhi.push_back("Luyện Khí Tầng " + std::to_string(i));
  luyenKhi.push_back("Luyện Khí Viên Mãn");
  std::vector<std::string> kieu;
  std::vector<int64_t> kieuBounds;
  for (int i = 1; i <= 9; ++i) {
    kieu.push_back("Đạp Thiên Kiều " + std::to_string(i));
    // Runs from 258 B for i = 1 in steps of 3 B to 282 B for i = 9, which must stay under the next
    // stage's first bound, 287 B.
    kieuBounds.push_back(258 * B + 3 * B * (i - 1));
  }
  return {
      {luyenKhi, {5'000, 15'000, 40'000, 90'000, 180'000, 320'000, 520'000, 800'000, 1'150'000, 1'500'000}, 1},
      {subStages("Trúc Cơ"), {3'500'000, 6'500'000, 10'500'000, 15'000'000}, 1},
      {subStages("Kết Đan"), {25'000'000, 40'000'000, 60'000'000, 80'000'000}, 1},
      {subStages("Nguyên Anh"), {120'000'000, 180'000'000, 260'000'000, 350'000'000}, 1},
      {subStages("Hóa Thần"), {550'000'000, 800'000'000, 1'100'000'000, 1'500'000'000}, 1},
      {subStages("Anh Biến"), {2'400'000'000, 3'500'000'000, 4'700'000'000, 6 * B}, 1},
      {subStages("Vấn Đỉnh"), {8 * B, 10'500'000'000, 13 * B, 16 * B}, 1},
      {{"Âm Hư Cảnh", "Dương Thực Cảnh"}, {20 * B, 25 * B}, 1},
      {subStages("Khuy Niết"), {29 * B, 34 * B, 39'500'000'000, 45 * B}, 2},
      {subStages("Tịnh Niết"), {50'500'000'000, 56'500'000'000, 63 * B, 70 * B}, 2},
      {subStages("Toái Niết"), {78 * B, 86'500'000'000, 95'500'000'000, 105 * B}, 2},
      {{"Thiên Nhân Nhất Suy", "Thiên Nhân Nhị Suy", "Thiên Nhân Tam Suy", "Thiên Nhân Tứ Suy", "Thiên Nhân Ngũ Suy"},
       {113 * B, 121'500'000'000, 130'500'000'000, 140 * B, 150 * B},
       2},
      {subStages("Không Niết"), {156 * B, 162 * B, 168'500'000'000, 175 * B}, 3},
      {subStages("Không Linh"), {181 * B, 187 * B, 193'500'000'000, 200 * B}, 3},
      {{"Không Huyền Sơ Kỳ", "Không Huyền Trung Kỳ", "Không Huyền Hậu Kỳ", "Kim Tôn Cảnh"},
       {207 * B, 214'500'000'000, 222 * B, 230 * B},
       3},
      {{"Không Kiếp Sơ Kỳ", "Không Kiếp Trung Kỳ", "Không Kiếp Hậu Kỳ", "Đại Thiên Tôn"},
       {236 * B, 242 * B, 248'500'000'000, 255 * B},
       3},
      {kieu, kieuBounds, 3},
      {{"Đạp Thiên Sơ Kỳ", "Đạp Thiên Trung Kỳ", "Đạp Thiên Hậu Kỳ", "Đạp Thiên Đỉnh Phong"},
       {287 * B, 292 * B, 297 * B, 300 * B},
       4},
  };
}

std::vector<TuTien::Realm> buildLadder() {
  std::vector<TuTien::Realm> ladder;
  // Carried across stages, so the ranges join without gaps: the first realm is 0 to 5,000, the
  // second 5,000 to 15,000, and the first "Trúc Cơ" realm starts at 1,500,000, where the stage
  // before it ends.
  int64_t from = 0;
  for (const Stage& s : stages()) {
    for (size_t i = 0; i < s.names.size(); ++i) {
      ladder.push_back({s.names[i], from, s.bounds[i], s.step, "Bước " + std::to_string(s.step)});
      from = s.bounds[i];
    }
  }
  return ladder;
}

}  // namespace

const std::vector<TuTien::Realm>& TuTien::realms() {
  static const std::vector<Realm> ladder = buildLadder();
  return ladder;
}

TuTien::TuTienInfo TuTien::GetInfo(int64_t power) {
  const auto& ladder = realms();
  power = std::max<int64_t>(0, power);
  size_t index = 0;
  // The last realm has no upper limit here: a power at or past its maxPower would match no range
  // in the search below. Smaller powers always match one, since the ranges join from 0 up.
  if (power >= ladder.back().minPower) {
    index = ladder.size() - 1;
  } else {
    const auto found = std::find_if(ladder.begin(), ladder.end(),
                                    [&](const Realm& r) { return r.minPower <= power && power < r.maxPower; });
    if (found != ladder.end()) index = static_cast<size_t>(found - ladder.begin());
  }
  const Realm& realm = ladder[index];
  int64_t width = realm.maxPower - realm.minPower;
  // Keeps the divisor below from being zero or negative.
  if (width < 2) width = 1;
  // Past the top of the ladder the gain stops at the full width, so the bar shows 100 percent.
  const int64_t gained = std::clamp<int64_t>(power - realm.minPower, 0, width);
  TuTienInfo info;
  // Points into the static ladder, which is not changed after it is built, so the pointer outlives
  // this call.
  info.realm = &realm;
  info.index = static_cast<int32_t>(index);
  info.curExp = gained;
  info.maxExp = width;
  // gained * 100 stays far inside 64 bits: the widest realm is a few billion.
  info.percent = static_cast<int32_t>(std::min<int64_t>(100, gained * 100 / width));
  // Rounds down twice: power 10,000 is 5,000 into a realm 10,000 wide, so 50 percent and 4 cells;
  // 99 percent gives 7 cells, and only 100 fills all 8.
  const int32_t cells = info.percent * BAR_CELLS / 100;
  info.progressBarText = "[" + std::string(static_cast<size_t>(cells), '-') +
                         std::string(static_cast<size_t>(BAR_CELLS - cells), ' ') + "]";
  return info;
}

void TuTien::LoadImages() {
  if (isLoadedImages) return;
  // Set before the loading, so that a picture that cannot be found is not looked for again at each
  // paint.
  isLoadedImages = true;
  if (!load_) return;
  imgTuTienFrame = load_(IMG_FRAME);
  imgTuTienFill = load_(IMG_FILL);
}

void TuTien::PaintPet2TuTien(mGraphics& g, int32_t x, int32_t /*y*/, int64_t power, const std::string& serverRealmStr,
                             const Bar* gameBar) {
  const TuTienInfo info = GetInfo(power);
  LoadImages();
  std::string title = info.realm->name;
  // The server's text serves only for this mark; the name shown comes from the ladder.
  if (serverRealmStr.find(CLOSED_DOOR) != std::string::npos) title += " (BQ)";
  outlined(g, YELLOW, title, x, TITLE_Y, mFont::LEFT);
  outlined(g, YELLOW, "Tu vi", x, TU_VI_Y, mFont::LEFT);
  const Image* frame = nullptr;
  const Image* fill = nullptr;
  int32_t textY = TEXT_Y_IMAGES;
  // Frame and fill are taken as a pair: if one realm picture is absent, the other is not combined
  // with the game's bar.
  if (imgTuTienFrame && imgTuTienFill) {
    frame = &*imgTuTienFrame;
    fill = &*imgTuTienFill;
  } else if (gameBar && gameBar->frame && gameBar->fill) {
    frame = gameBar->frame;
    fill = gameBar->fill;
    textY = TEXT_Y_GAME_BAR;
  }
  // fill is set together with frame, so this test covers both.
  if (!frame) {
    outlined(g, WHITE, info.progressBarText + " " + std::to_string(info.percent) + "%", x + BAR_DX, TU_VI_Y, mFont::LEFT);
    return;
  }
  paintBar(g, x + BAR_DX, *frame, *fill, info.percent, textY);
}

void TuTien::paintBar(mGraphics& g, int32_t x, const Image& frame, const Image& fill, int32_t percent, int32_t textY) {
  // Pictures are made at the zoom level; the bar is laid out in canvas units.
  const int32_t zoom = std::max(1, g.zoomLevel);
  const int32_t w = frame.getWidth() > 0 ? frame.getWidth() / zoom : FRAME_W;
  const int32_t h = frame.getHeight() > 0 ? frame.getHeight() / zoom : FRAME_H;
  g.drawImage(frame, x, BAR_Y, Anchor::TOP_LEFT);
  // The fill is drawn whole and cut by the clip: 50 percent of a 59 wide frame shows 29 units. The
  // clip must be reset before the number is drawn, or the number would be cut at the same edge.
  g.setClip(x, BAR_Y, w * percent / 100, h);
  g.drawImage(fill, x, BAR_Y, Anchor::TOP_LEFT);
  g.resetClip();
  outlined(g, WHITE, std::to_string(percent) + "%", x + w / 2, textY, mFont::CENTER);
}

// The game's small text with a grey outline below and to the right.
void TuTien::outlined(mGraphics& g, uint32_t rgb, const std::string& text, int32_t x, int32_t y, int align) {
  // The grey copy goes first so that the coloured text lies over it.
  mFont(fonts_, FONT_SIZE, GREY, true).drawString(g, text, x + 1, y + 1, align);
  mFont(fonts_, FONT_SIZE, rgb, true).drawString(g, text, x, y, align);
}

}  // namespace kvo
