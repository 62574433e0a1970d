/*
 * Lays out, draws and drives a pop-up row of commands. startAt() takes the entries and places them
 * once; taps in update() and keys in keyPress() then move the focus, close the menu or end in
 * choose(). Positions are stored in the commands themselves, which both hit testing and painting
 * read, so a canvas that changes size while the menu shows needs a new layout.
 */
#include "shell/Menu.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "text/MyKeyMap.h"

namespace kvo {
namespace {

// Widest line and number of lines of a caption split at "\n".
std::pair<int, int> captionSize(const mFont& font, const std::string& caption) {
  int widest = 0, lines = 0;
  size_t from = 0;
  for (;;) {
    const size_t nl = caption.find('\n', from);
    widest = std::max(widest, font.getWidth(caption.substr(from, nl == std::string::npos ? nl : nl - from)));
    // Counts empty lines too, so a caption ending in a newline is one line taller.
    ++lines;
    if (nl == std::string::npos) return {widest, lines};
    from = nl + 1;
  }
}

}  // namespace

void Menu::startAt(std::vector<std::shared_ptr<Command>> items, int focus, std::string caption) {
  menuItems = std::move(items);
  title = std::move(caption);
  // The upper bound is kept at 0 or more so the clamp stays valid for an empty list, which leaves
  // the menu hidden. A focus of 9 among 3 entries becomes 2.
  menuSelectedItem = std::clamp<int32_t>(focus, 0, std::max<int32_t>(0, static_cast<int32_t>(menuItems.size()) - 1));
  showMenu = !menuItems.empty();
  layout();
}

// One row, centred, every entry as tall as the tallest caption; rows wrap on a narrow canvas.
void Menu::layout() {
  const GameCanvas& c = main_.gameCanvas();
  const mFont& font = main_.fonts().tahoma_7b_dark;
  int tallest = 1;
  for (const auto& item : menuItems) tallest = std::max(tallest, captionSize(font, item->caption).second);
  const int itemH = tallest * font.getHeight() + 2 * PAD;
  std::vector<std::vector<Command*>> rows(1);
  int rowW = 0;
  for (const auto& item : menuItems) {
    item->w = std::max(MIN_W, captionSize(font, item->caption).first + 2 * PAD);
    item->h = itemH;
    // A row takes its first entry whatever its width, so an entry wider than the canvas gets a row
    // to itself instead of an empty row before it.
    if (!rows.back().empty() && rowW + GAP + item->w > c.w - 2 * GAP) {
      rows.emplace_back();
      rowW = 0;
    }
    rowW += (rows.back().empty() ? 0 : GAP) + item->w;
    rows.back().push_back(item.get());
  }
  // Each row counts one GAP below it, so the last row ends 3 * GAP, 18 pixels, above the command
  // bar however many rows there are.
  int y = c.h - c.cmdH - 2 * GAP - static_cast<int>(rows.size()) * (itemH + GAP);
  for (const auto& row : rows) {
    // Starts at -GAP to cancel the gap after the last entry: widths 60, 70 and 80 give 222, which
    // is 210 plus two gaps.
    int width = -GAP;
    for (const Command* item : row) width += item->w + GAP;
    int x = (c.w - width) / 2;
    for (Command* item : row) {
      item->x = x;
      item->y = y;
      x += item->w + GAP;
    }
    y += itemH + GAP;
  }
}

void Menu::choose(size_t index) {
  const std::shared_ptr<Command> chosen = menuItems[index];  // the action may start another menu
  // Closed before the action runs; closing afterwards would hide a menu the action had just
  // opened.
  close();
  chosen->performAction();
}

void Menu::update() {
  GameCanvas& c = main_.gameCanvas();
  for (size_t i = 0; i < menuItems.size(); ++i) {
    if (menuItems[i]->isPointerPressInside()) {
      menuSelectedItem = static_cast<int32_t>(i);
      c.isPointerClick = c.isPointerJustRelease = false;
      // Leaves the loop at once, since the action may have replaced menuItems.
      return choose(i);
    }
  }
  // A tap beside the entries closes the menu; the screen below does not get it.
  if (c.isPointerClick && c.isPointerJustRelease) {
    close();
    c.isPointerClick = c.isPointerJustRelease = false;
  }
  c.isPointerJustDown = false;
}

bool Menu::keyPress(int32_t keyCode) {
  const int n = static_cast<int>(menuItems.size());
  switch (keyCode) {
    // Adding n - 1 steps back without going negative: among 3 entries, 0 leads to 2. The list must
    // not be empty, as n is the divisor; startAt() shows the menu only when it has entries.
    case -3: case -1: case -38: menuSelectedItem = (menuSelectedItem + n - 1) % n; break;  // left, up
    case -4: case -2: case -39: menuSelectedItem = (menuSelectedItem + 1) % n; break;      // right, down
    case -5: case 10: choose(static_cast<size_t>(menuSelectedItem)); break;                // fire
    case -7: case -22: case -8: case MyKeyMap::ESCAPE: close(); break;                      // right soft, clear, Esc
    default: break;
  }
  return true;  // nothing reaches the screen below while the menu shows
}

void Menu::paint(mGraphics& g) {
  const Fonts& f = main_.fonts();
  if (!title.empty() && !menuItems.empty()) {
    const int top = menuItems.front()->y;
    const int w = f.tahoma_7b_white.getWidth(title) + 2 * PAD;
    g.setColor(0x000000, 0.6f);
    g.fillRoundRect((main_.gameCanvas().w - w) / 2, top - GAP - f.tahoma_7b_white.getHeight() - 4, w,
                    f.tahoma_7b_white.getHeight() + 4, 4, 4);
    f.tahoma_7b_white.drawString(g, title, main_.gameCanvas().w / 2, top - GAP - f.tahoma_7b_white.getHeight() - 2,
                                 mFont::CENTER);
  }
  for (size_t i = 0; i < menuItems.size(); ++i) {
    Paint::paintCommand(g, f, *menuItems[i], static_cast<int32_t>(i) == menuSelectedItem);
  }
}

}  // namespace kvo
