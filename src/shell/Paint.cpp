#include "shell/Paint.h"

#include "platform/mGraphics.h"
#include "shell/Command.h"
#include "shell/Fonts.h"

namespace kvo::Paint {
namespace {

constexpr uint32_t kFrameFill = 0xF3DFB0;
constexpr uint32_t kFramePressed = 0xD9B978;
constexpr uint32_t kFrameBorder = 0x6B4419;

void paintSoftSlot(mGraphics& g, const Fonts& fonts, const Command* cmd, int x, int y, int w,
                   int h) {
  if (cmd == nullptr || cmd->caption.empty()) return;
  paintPopUp(g, x, y, w, h, cmd->isFocus);
  fonts.tahoma_7b_dark.drawString(g, cmd->caption, x + w / 2,
                                  y + (h - fonts.tahoma_7b_dark.getHeight()) / 2, mFont::CENTER);
}

}  // namespace

void paintPopUp(mGraphics& g, int x, int y, int w, int h, bool pressed) {
  g.setColor(pressed ? kFramePressed : kFrameFill);
  g.fillRoundRect(x, y, w, h, 6, 6);
  g.setColor(kFrameBorder);
  g.drawRoundRect(x, y, w, h, 6, 6);
}

void paintTabSoft(mGraphics& g, const Fonts& fonts, int canvasW, int canvasH, int cmdW, int cmdH,
                  const Command* left, const Command* center, const Command* right) {
  const int y = canvasH - cmdH - 5;
  paintSoftSlot(g, fonts, left, 0, y, cmdW, cmdH);
  paintSoftSlot(g, fonts, center, (canvasW - cmdW) / 2, y, cmdW, cmdH);
  paintSoftSlot(g, fonts, right, canvasW - cmdW, y, cmdW, cmdH);
}

void paintCommand(mGraphics& g, const Fonts& fonts, const Command& cmd) {
  paintSoftSlot(g, fonts, &cmd, cmd.x, cmd.y, cmd.w, cmd.h);
}

void paintShukiren(mGraphics& g, int x, int y, int tick) {
  g.setColor(0xE0A020);
  g.fillArc(x - 6, y - 6, 12, 12, (tick * 30) % 360, 270);
  g.setColor(kFrameBorder);
  g.drawArc(x - 6, y - 6, 12, 12, 0, 360);
}

}  // namespace kvo::Paint
