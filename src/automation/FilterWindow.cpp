/*
 * Turns pointer steps into window changes and requests, and draws from the same box helpers, so a
 * button is hit where it is painted. A press picks a drag by its position, holding applies it
 * against the values saved at the press, and a release may become a tap whose Outcome the caller
 * carries out. The panel's position, size and scrollY are the state that input() changes and
 * paint() reads; after the record count changes, input() must run before paint() for scrollY to be
 * in range.
 */
#include "automation/FilterWindow.h"

#include <algorithm>

#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"

namespace kvo {

namespace {

constexpr int TEXT_SIZE = 7;
constexpr uint32_t EDGE_DARK = 0x6B4419, EDGE_LIGHT = 0xE8C880, BAND = 0x303030, GREEN = 0x2E9E3E, RED = 0xC03030;

// Light text with a dark shadow, readable over any map.
void text(mGraphics& g, const std::string& s, int x, int y, int anchor, uint32_t rgb, bool bold = false) {
  // The shadow goes first, so the coloured text lies on top of it.
  g.drawString(s, x + 1, y + 1, anchor, TEXT_SIZE, bold, 0x000000);
  g.drawString(s, x, y, anchor, TEXT_SIZE, bold, rgb);
}

}  // namespace

void FilterWindow::place(int32_t screenW) {
  if (placed_) return;
  placed_ = true;
  panelX = screenW / 3 + 25;
  panelY = START_Y;
}

// Rows' total height less the visible list height, never below 0. At height 170 the list shows 170
// - 35 - 10 = 125, so 12 records give 300 - 125 = 175.
int FilterWindow::maxScroll(int records) const {
  return std::max(0, ROW_H * records - (panelH - LIST_TOP - LIST_BOTTOM_GAP));
}

FilterWindow::Outcome FilterWindow::input(const HubPointer& p, int32_t screenW, int32_t screenH, int records) {
  Outcome out;
  if (p.justDown) {
    const Box grip{panelX + panelW - GRIP, panelY + panelH - GRIP, GRIP, GRIP};
    // The order matters: the grip overlaps the lower right of the list, so it is tested before
    // scrolling. The close box lies in the move strip, so a press there starts a Move, yet a tap
    // still closes, because tap() ignores the drag kind.
    drag_ = grip.contains(p.x, p.y)                                             ? Drag::Resize
            : frame().contains(p.x, p.y) && p.y < panelY + MOVE_STRIP_H         ? Drag::Move
            : listArea().contains(p.x, p.y)                                     ? Drag::Scroll
                                                                                : Drag::None;
    startX_ = p.x;
    startY_ = p.y;
    fromX_ = panelX;
    fromY_ = panelY;
    fromW_ = panelW;
    fromH_ = panelH;
    fromScroll_ = scrollY;
  }
  if (drag_ != Drag::None && p.down) dragTo(p, screenW, screenH, records);
  if (p.justRelease) {
    const bool dragged = drag_ != Drag::None;
    drag_ = Drag::None;
    if (p.click) out = tap(p, records);
    // Merged after tap() has replaced out. A release that ends a drag counts as handled even
    // outside the frame, and the switch needs its own test because it hangs below the frame.
    out.handled = out.handled || dragged || frame().contains(p.x, p.y) || switchBox().contains(p.x, p.y);
  }
  // Runs on every step because removed records or a taller panel lower the limit under the current
  // scrollY.
  scrollY = std::clamp(scrollY, 0, maxScroll(records));
  return out;
}

void FilterWindow::dragTo(const HubPointer& p, int32_t screenW, int32_t screenH, int records) {
  const int dx = p.x - startX_, dy = p.y - startY_;
  switch (drag_) {
    case Drag::Move:
      // The inner max keeps the upper bound from falling below 0 when the panel is larger than the
      // screen; std::clamp needs ordered bounds.
      panelX = std::clamp(fromX_ + dx, 0, std::max(0, screenW - panelW));
      panelY = std::clamp(fromY_ + dy, 0, std::max(0, screenH - panelH));
      break;
    case Drag::Resize:
      panelW = std::clamp(fromW_ + dx, MIN_W, std::max(MIN_W, screenW - panelX));
      panelH = std::clamp(fromH_ + dy, MIN_H, std::max(MIN_H, screenH - panelY));
      break;
    // Minus, so the content follows the pointer: dragging up by 30 raises scrollY by 30.
    case Drag::Scroll: scrollY = std::clamp(fromScroll_ - dy, 0, maxScroll(records)); break;
    case Drag::None: break;
  }
}

FilterWindow::Outcome FilterWindow::tap(const HubPointer& p, int records) const {
  Outcome out;
  if (closeBox().contains(p.x, p.y)) {
    out.close = out.handled = true;
    return out;
  }
  if (switchBox().contains(p.x, p.y)) {
    out.flipAuto = out.handled = true;
    return out;
  }
  // Rows can reach past the list's edges when scrolled, so a button's clipped part must not react.
  if (!listArea().contains(p.x, p.y)) return out;
  // The first row at least partly in view: scrollY 60 gives row 2, starting 10 above the list.
  // paint() walks the same range.
  const int first = scrollY / ROW_H;
  for (int i = first; i < records && i < first + MAX_ITEMS_VISIBLE; ++i) {
    if (!removeBox(i).contains(p.x, p.y)) continue;
    out.remove = i;
    out.handled = true;
    break;
  }
  return out;
}

void FilterWindow::paint(mGraphics& g, const std::vector<ItemAutoFilter>& list, bool autoOn) const {
  const int x = panelX, y = panelY, w = panelW, h = panelH;
  g.setColor(0x000000, 0.88f);
  g.fillRect(x, y, w, h);
  const uint32_t edges[] = {EDGE_DARK, EDGE_LIGHT, EDGE_DARK};
  for (int i = 0; i < 3; ++i) {
    g.setColor(edges[i]);
    g.drawRect(x + i, y + i, w - 2 * i, h - 2 * i);
  }
  g.setColor(EDGE_LIGHT);
  for (int k = 1; k <= 3; ++k) g.drawLine(x + w - 4 - 4 * k, y + h - 4, x + w - 4, y + h - 4 - 4 * k);
  const Box close = closeBox();
  g.setColor(RED);
  g.fillRect(close.x, close.y, close.w, close.h);
  text(g, "X", close.x + close.w / 2, close.y + 3, Anchor::TOP | Anchor::HCENTER, 0xFFFFFF, true);
  text(g, "Danh sách vật phẩm lọc", x + w / 2, y + 8, Anchor::TOP | Anchor::HCENTER, 0xFFE080, true);
  g.setColor(EDGE_LIGHT, 0.8f);
  g.drawLine(x + 10, y + 22, x + w - 10, y + 22);

  const Box sw = switchBox();
  g.setColor(autoOn ? GREEN : RED);
  g.fillRect(sw.x, sw.y, sw.w, sw.h);
  g.setColor(EDGE_DARK);
  g.drawRect(sw.x, sw.y, sw.w, sw.h);
  text(g, autoOn ? "Auto: Bật" : "Auto: Tắt", sw.x + sw.w / 2, sw.y + 6, Anchor::TOP | Anchor::HCENTER, 0xFFFFFF, true);

  const Box area = listArea();
  const int records = static_cast<int>(list.size());
  if (records == 0) {
    text(g, "Chưa có vật phẩm nào", x + w / 2, area.y + 8, Anchor::TOP | Anchor::HCENTER, 0xB0B0B0);
    return;
  }
  // Saved so that the row clip does not leak into later drawing; the empty list returned before
  // touching it.
  const int clipX = g.getClipX(), clipY = g.getClipY(), clipW = g.getClipWidth(), clipH = g.getClipHeight();
  g.setClip(area.x, area.y, area.w, area.h);
  const int first = scrollY / ROW_H;
  for (int i = first; i < records && i < first + MAX_ITEMS_VISIBLE; ++i) {
    const int row = rowY(i);
    // Parity of the record, not of the screen row, so the bands move with their items.
    if (i % 2 == 0) {
      g.setColor(BAND, 0.8f);
      g.fillRect(x + 3, row, w - 6, BAND_H);
    }
    const auto& r = list[static_cast<size_t>(i)];
    text(g, r.name, x + 10, row + 3, Anchor::TOP_LEFT, 0xFFFFFF, true);
    text(g, "ID: " + std::to_string(r.id), x + 10, row + 13, Anchor::TOP_LEFT, 0xC0C0C0);
    const Box remove = removeBox(i);
    g.setColor(0x8A2A2A);
    g.fillRect(remove.x, remove.y, remove.w, remove.h);
    g.setColor(EDGE_LIGHT);
    g.drawRect(remove.x, remove.y, remove.w, remove.h);
    text(g, "Xóa", remove.x + remove.w / 2, remove.y + 5, Anchor::TOP | Anchor::HCENTER, 0xFFFFFF, true);
  }
  if (ROW_H * records > area.h) {
    const int trackX = x + w - SCROLL_BAR_W - 3;
    g.setColor(0x505050, 0.8f);
    g.fillRect(trackX, area.y, SCROLL_BAR_W, area.h);
    // The thumb's share of the track equals the visible share of the rows: 125 * 125 / 300 = 52
    // for 12 records. At scrollY 175 of 175 it sits 125 - 52 = 73 down, flush with the track's
    // end.
    const int thumbH = std::max(10, area.h * area.h / (ROW_H * records));
    const int most = maxScroll(records);
    const int thumbY = area.y + (most > 0 ? (area.h - thumbH) * scrollY / most : 0);
    g.setColor(EDGE_LIGHT);
    g.fillRect(trackX, thumbY, SCROLL_BAR_W, thumbH);
  }
  g.setClip(clipX, clipY, clipW, clipH);
}

}  // namespace kvo
