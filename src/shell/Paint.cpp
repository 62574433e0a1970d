/*
 * Draws the shared interface shapes from the arguments alone, with no state kept between calls.
 * The soft bar and single commands both go through paintSoftSlot, which paints the face, then the
 * chosen border, then the caption, so the later parts lie on top.
 */
#include "shell/Paint.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "shell/Command.h"
#include "shell/Fonts.h"

namespace kvo::Paint {
namespace {

constexpr uint32_t kFrameFill = 0xF3DFB0;
constexpr uint32_t kFramePressed = 0xD9B978;
constexpr uint32_t kFrameBorder = 0x6B4419;

constexpr uint32_t kChosenBorder = 0xF2C94C;
// Buttons a shade darker than the frames, so a button in a dialog stands out from its box.
constexpr uint32_t kButtonFill = 0xEBCB8E;

void paintSoftSlot(mGraphics& g, const Fonts& fonts, const Command* cmd, int x, int y, int w,
                   int h, bool chosen = false) {
  // An absent command or an empty caption leaves its slot blank, so callers may pass null for
  // unused slots.
  if (cmd == nullptr || cmd->caption.empty()) return;
  paintButton(g, x, y, w, h, cmd->isFocus || chosen);
  if (chosen) paintChosenBorder(g, x, y, w, h);
  const mFont& font = fonts.tahoma_7b_dark;
  const int lines = 1 + static_cast<int>(std::count(cmd->caption.begin(), cmd->caption.end(), '\n'));
  // Centres the whole block of lines: with h = 30, two lines of height 12 start (30 - 24) / 2 = 3
  // below y.
  paintCaptionLines(g, font, cmd->caption, x + w / 2, y + (h - lines * font.getHeight()) / 2);
}

}  // namespace

void paintPopUp(mGraphics& g, int x, int y, int w, int h, bool pressed) {
  g.setColor(pressed ? kFramePressed : kFrameFill);
  g.fillRoundRect(x, y, w, h, 6, 6);
  g.setColor(kFrameBorder);
  g.drawRoundRect(x, y, w, h, 6, 6);
}

void paintButton(mGraphics& g, int x, int y, int w, int h, bool pressed) {
  g.setColor(pressed ? kFramePressed : kButtonFill);
  g.fillRoundRect(x, y, w, h, 6, 6);
  g.setColor(kFrameBorder);
  g.drawRoundRect(x, y, w, h, 6, 6);
}

void paintChosenBorder(mGraphics& g, int x, int y, int w, int h) {
  g.setColor(kChosenBorder);
  // Two outlines, 2 and 1 units outside the rectangle, so neighbours need that much room.
  g.drawRoundRect(x - 2, y - 2, w + 4, h + 4, 8, 8);
  g.drawRoundRect(x - 1, y - 1, w + 2, h + 2, 7, 7);
}

int softSlotX(int slot, int canvasW, int cmdW) {
  // For a canvas 320 wide and commands 70 wide the slots start at 4, 125 and 246; any slot but 0
  // and 1 counts as the right one.
  if (slot == 0) return SOFT_BAR_MARGIN;
  if (slot == 1) return (canvasW - cmdW) / 2;
  return canvasW - cmdW - SOFT_BAR_MARGIN;
}

void paintTabSoft(mGraphics& g, const Fonts& fonts, int canvasW, int canvasH, int cmdW, int cmdH,
                  const Command* left, const Command* center, const Command* right) {
  const int y = canvasH - cmdH - 5;
  paintSoftSlot(g, fonts, left, softSlotX(0, canvasW, cmdW), y, cmdW, cmdH);
  paintSoftSlot(g, fonts, center, softSlotX(1, canvasW, cmdW), y, cmdW, cmdH);
  paintSoftSlot(g, fonts, right, softSlotX(2, canvasW, cmdW), y, cmdW, cmdH);
}

void paintCommand(mGraphics& g, const Fonts& fonts, const Command& cmd, bool chosen) {
  paintSoftSlot(g, fonts, &cmd, cmd.x, cmd.y, cmd.w, cmd.h, chosen);
}

void paintCaptionLines(mGraphics& g, const mFont& font, const std::string& caption, int x, int y) {
  size_t from = 0;
  for (;;) {
    const size_t nl = caption.find('\n', from);
    // Without a further break the rest is taken, so a caption ending in a break gets an empty last
    // line.
    font.drawString(g, caption.substr(from, nl == std::string::npos ? std::string::npos : nl - from), x, y,
                    mFont::CENTER);
    if (nl == std::string::npos) return;
    from = nl + 1;
    y += font.getHeight();
  }
}

void paintShukiren(mGraphics& g, int x, int y, int tick) {
  g.setColor(0xE0A020);
  // Each tick turns the arc by 30 degrees, a full turn in 12 ticks; the open quarter makes the
  // turning visible.
  g.fillArc(x - 6, y - 6, 12, 12, (tick * 30) % 360, 270);
  g.setColor(kFrameBorder);
  g.drawArc(x - 6, y - 6, 12, 12, 0, 360);
}

}  // namespace kvo::Paint
