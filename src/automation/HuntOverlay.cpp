/*
 * Turns the hunting settings and the go-back point into caption lines, then draws them as a box,
 * with a separate marker for the target. The building of the lines is kept apart from the drawing:
 * lines() touches no graphics, and paint() knows only strings and a function that measures them.
 * The result of the first is what the caller hands to the second. Nothing is kept between calls,
 * so a changed setting shows as soon as the lines are built again.
 */
#include "automation/HuntOverlay.h"

#include <algorithm>

#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "platform/base/Text.h"

namespace kvo {

namespace {

constexpr uint32_t GOLD = 0xE8C880, TITLE_RGB = 0xFFE060, TEXT_RGB = 0xFFFFFF, MARK_RGB = 0xFFD030;

// The glue goes in only once something has been written, so a single part comes out bare and two
// parts give "a, b".
std::string joined(const std::vector<std::string>& parts, const char* glue) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : glue) + p;
  return out;
}

}  // namespace

std::vector<std::string> HuntOverlay::lines(const HuntOverlayView& v) {
  const HuntSettings& s = v.settings;
  std::vector<std::string> out;
  // The switch on with an empty list of kinds means every monster, and the line says so instead of
  // staying blank.
  if (s.tanSat) {
    std::vector<std::string> kinds;
    for (int32_t id : s.TypeMobsTanSat) kinds.push_back(v.mobName(id));
    out.push_back("Tàn sát: " + (kinds.empty() ? std::string("mọi quái") : joined(kinds, ", ")));
  }
  if (s.tsPlayer) out.emplace_back("Tàn sát người: Bật");
  std::string pick = s.IsAutoPickItems ? (s.IsPickItemsAll ? "tất cả" : "theo danh sách") : "tắt";
  // Far picking is named only while picking itself is on, since it has no effect to show
  // otherwise.
  if (s.IsAutoPickItems && s.IsPickItemsDis) pick += ", nhặt xa";
  out.push_back("Nhặt đồ: " + pick);
  std::vector<std::string> on;
  if (s.neSieuQuai) on.emplace_back("Né siêu quái");
  if (s.vuotDiaHinh) on.emplace_back("Vượt địa hình");
  if (s.telePem) on.emplace_back("Dịch chuyển");
  if (!on.empty()) out.push_back(joined(on, " · "));
  if (v.isGoBack)
    out.push_back("Goback: " + v.goBackMapName + " khu " + std::to_string(v.zoneGoback) + " (" +
                  std::to_string(v.xGoback) + ", " + std::to_string(v.yGoback) + ")");
  if (!v.target.empty()) out.push_back("Mục tiêu: " + v.target);
  return out;
}

int HuntOverlay::paint(mGraphics& g, int x, int y, const std::vector<std::string>& lines,
                        const std::function<int(const std::string&)>& width) {
  std::vector<std::string> shownLines;
  // Starting from the title's width keeps the title inside the box even when there are no lines or
  // only short ones.
  int widest = width(TITLE);
  for (const auto& l : lines) {
    std::string text = l;
    // A text exactly MAX_TEXT_W wide stays whole. The dots are measured along with the text, so
    // the cut line keeps to the limit too.
    if (width(text) > MAX_TEXT_W) {
      // Whole letters go from the end until the line and "..." fit.
      while (!text.empty() && width(text + "...") > MAX_TEXT_W) Utf8Chars::popBack(text);
      text += "...";
    }
    widest = std::max(widest, width(text));
    shownLines.push_back(std::move(text));
  }
  // The extra row is the title's: three lines give (3 + 1) * 10 + 2 * 4 = 48 pixels.
  const int h = (static_cast<int>(shownLines.size()) + 1) * LINE_H + 2 * PAD;
  g.setColor(0x000000, 0.55f);
  g.fillRect(x, y, widest + 2 * PAD, h);
  g.setColor(GOLD, 0.9f);
  g.drawRect(x, y, widest + 2 * PAD, h);
  // Each text is drawn twice, first in black one pixel right and down, then in its colour on top,
  // so it stays readable over the map. The order matters: the shadow would cover the letters if it
  // came last.
  auto text = [&](const std::string& s, int ty, uint32_t rgb, bool bold) {
    g.drawString(s, x + PAD + 1, ty + 1, Anchor::TOP_LEFT, TEXT_SIZE, bold, 0x000000);
    g.drawString(s, x + PAD, ty, Anchor::TOP_LEFT, TEXT_SIZE, bold, rgb);
  };
  text(TITLE, y + PAD, TITLE_RGB, true);
  for (size_t i = 0; i < shownLines.size(); ++i)
    text(shownLines[i], y + PAD + LINE_H * static_cast<int>(i + 1), TEXT_RGB, false);
  return y + h;
}

void HuntOverlay::paintTarget(mGraphics& g, int x, int y) {
  // Four corner brackets around the target's body, above its feet.
  constexpr int half = 12, top = 26, arm = 5;
  g.setColor(MARK_RGB);
  // A target at (100, 200) gets the corners 88 and 112 across, 174 and 202 down, so the lower
  // brackets lie two pixels under its feet.
  const int l = x - half, r = x + half, t = y - top, b = y + 2;
  g.drawLine(l, t, l + arm, t);
  g.drawLine(l, t, l, t + arm);
  g.drawLine(r, t, r - arm, t);
  g.drawLine(r, t, r, t + arm);
  g.drawLine(l, b, l + arm, b);
  g.drawLine(l, b, l, b - arm);
  g.drawLine(r, b, r - arm, b);
  g.drawLine(r, b, r, b - arm);
}

}  // namespace kvo
