// The menu on the game screen: a column of entries at the right, the NPC's words or the
// menu's title above it, the cursor row lit. Up and down move the cursor, fire chooses, the
// right soft key or Esc closes; a tap chooses an entry, and a tap beside them closes.
#include <algorithm>
#include <string>

#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"

namespace kvo {

namespace {

constexpr int MENU_W = 170, ROW_H = 16, TITLE_LINE_H = 10, MARGIN = 8, TEXT_SIZE = 8;
constexpr size_t TITLE_CHARS = 34;  // bytes of a title line before it wraps

struct MenuLayout {
  int x = 0, y = 0, titleLines = 0;
  int rowsTop() const { return y + MARGIN + titleLines * TITLE_LINE_H; }
};

// The title cut into lines at spaces and line breaks.
std::vector<std::string> titleLines(const std::string& title) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : title) {
    if (c == '\n' || (c == ' ' && line.size() >= TITLE_CHARS)) {
      lines.push_back(line);
      line.clear();
      if (c == '\n') continue;
    }
    if (!(c == ' ' && line.empty())) line += c;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

MenuLayout layoutOf(const GameMenu& menu, int canvasW, int canvasH) {
  MenuLayout l;
  l.titleLines = static_cast<int>(titleLines(menu.title).size());
  const int height = 2 * MARGIN + l.titleLines * TITLE_LINE_H + static_cast<int>(menu.entries.size()) * ROW_H;
  l.x = canvasW - MENU_W - MARGIN;
  l.y = std::max(MARGIN, (canvasH - height) / 2);
  return l;
}

// A caption's line break (the slot menu's "Vào\nphím 7") is a space on one row.
std::string oneLine(std::string caption) {
  std::replace(caption.begin(), caption.end(), '\n', ' ');
  return caption;
}

}  // namespace

int32_t GameScr::menuEntryAt(int32_t x, int32_t y) const {
  if (!menu) return -1;
  const GameCanvas& c = main_.gameCanvas();
  const MenuLayout l = layoutOf(*menu, c.w, c.h);
  if (x < l.x || x > l.x + MENU_W || y < l.rowsTop()) return -1;
  const int32_t row = (y - l.rowsTop()) / ROW_H;
  return row < static_cast<int32_t>(menu->entries.size()) ? row : -1;
}

void GameScr::paintMenu(mGraphics& g) {
  if (!menu) return;
  const GameCanvas& c = main_.gameCanvas();
  const MenuLayout l = layoutOf(*menu, c.w, c.h);
  const auto lines = titleLines(menu->title);
  const int height = 2 * MARGIN + l.titleLines * TITLE_LINE_H + static_cast<int>(menu->entries.size()) * ROW_H;
  g.setColor(0x1E1A14, 0.85f);
  g.fillRoundRect(l.x, l.y, MENU_W, height, 6, 6);
  g.setColor(0xE8C070);
  g.drawRoundRect(l.x, l.y, MENU_W, height, 6, 6);
  for (size_t i = 0; i < lines.size(); ++i)
    g.drawString(lines[i], l.x + MARGIN, l.y + MARGIN + static_cast<int>(i) * TITLE_LINE_H, Anchor::TOP_LEFT, TEXT_SIZE, false,
                 0xF0E6C8);
  for (size_t i = 0; i < menu->entries.size(); ++i) {
    const int y = l.rowsTop() + static_cast<int>(i) * ROW_H;
    const auto& e = menu->entries[i];
    if (static_cast<int32_t>(i) == menuIndex) {
      g.setColor(0xE8C070, 0.35f);
      g.fillRect(l.x + 3, y, MENU_W - 6, ROW_H - 2);
    }
    g.drawString(oneLine(e.caption), l.x + MARGIN, y + 3, Anchor::TOP_LEFT, TEXT_SIZE, true, e.marked ? 0x90FF90 : 0xFFFFFF);
  }
}

}  // namespace kvo
