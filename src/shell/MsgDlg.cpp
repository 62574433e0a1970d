/*
 * Keeps one text, its split lines and up to three commands, and shows them as a box near the
 * canvas bottom. setInfo derives the lines and the height h from the text and the side margin, so
 * padLeft has to be right before it runs. On touch the buttons get positions inside the box;
 * without touch, painting ends in Dialog::paint. A deadline in time, checked by update, closes the
 * box by itself.
 */
#include "shell/MsgDlg.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "shell/TextLines.h"
#include "text/mResources.h"

namespace kvo {

MsgDlg::MsgDlg(Main& main, int canvasW) : Dialog(main), padLeft(padFor(canvasW)) {}

int32_t MsgDlg::padFor(int canvasW) {
  if (canvasW <= 176) return 10;
  if (canvasW > 320) return 80;
  return 35;
}

void MsgDlg::canvasResized() {
  // The margin goes first because setInfo reads it through lineWidth; a copy is passed since
  // setInfo assigns to text_.
  padLeft = padFor(main_.gameCanvas().w);
  setInfo(std::string(text_));
  if (main_.gameCanvas().isTouch) placeCommandsForTouch();
}

int MsgDlg::lineWidth() const { return main_.gameCanvas().w - 2 * padLeft - 20; }

void MsgDlg::setInfo(const std::string& text) {
  text_ = text;
  const mFont& font = main_.fonts().tahoma_8b;
  info = splitFontArray(font, text, lineWidth());
  const int lines = static_cast<int>(info.size());
  // Up to 4 lines keep the base height of 80; with a line height of 14, 5 lines give 5 * 14 + 20 =
  // 90.
  h = lines > 4 ? lines * font.getHeight() + 20 : BASE_HEIGHT;
}

void MsgDlg::setInfo(const std::string& text, std::shared_ptr<Command> l,
                     std::shared_ptr<Command> c, std::shared_ptr<Command> r) {
  setInfo(text);
  left = std::move(l);
  center = std::move(c);
  right = std::move(r);
  if (main_.gameCanvas().isTouch) placeCommandsForTouch();
  // Both are reset here, so a caller that wants the spinner sets isWait after this call.
  isWait = false;
  time = -1;
}

bool MsgDlg::hasButtonRow() const {
  if (!main_.gameCanvas().isTouch) return false;
  for (const auto* cmd : {left.get(), center.get(), right.get()}) {
    if (cmd != nullptr && !cmd->caption.empty()) return true;
  }
  return false;
}

int MsgDlg::boxHeight() const {
  return h + (hasButtonRow() ? main_.gameCanvas().cmdH + BUTTON_ROW_PAD : 0);
}

// The buttons sit in a row at the bottom of the box, each as wide as its caption needs: left
// and right beside the centre line, the centre one on it.
void MsgDlg::placeCommandsForTouch() {
  const GameCanvas& c = main_.gameCanvas();
  const mFont& font = main_.fonts().tahoma_7b_dark;
  // The box ends BOX_BOTTOM_GAP above the canvas bottom and its button row is cmdH + 12 high,
  // which leaves 6 units above and below each button.
  const int y = c.h - BOX_BOTTOM_GAP - c.cmdH - BUTTON_ROW_PAD / 2;
  for (Command* cmd : {left.get(), center.get(), right.get()}) {
    if (cmd == nullptr) continue;
    cmd->w = std::max(c.cmdW, font.getWidth(cmd->caption) + 12);
    cmd->h = c.cmdH;
    cmd->y = y;
  }
  if (left) left->x = c.w / 2 - 5 - left->w;
  if (right) right->x = c.w / 2 + 5;
  if (center) center->x = c.w / 2 - center->w / 2;
}

void MsgDlg::show() {
  Dialog::show();
  time = -1;
}

void MsgDlg::pleasewait() {
  setInfo(main_.resources().PLEASEWAIT, nullptr, nullptr, nullptr);
  Dialog::show();
  // Set last, as setInfo puts time back to -1.
  time = mSystem::currentTimeMillis() + PLEASEWAIT_MS;
}

void MsgDlg::paint(mGraphics& g) {
  GameCanvas& c = main_.gameCanvas();
  g.setClip(0, 0, c.w, c.h);
  if (c.isContinueToLogin && !left && !center && !right) return;
  const int boxY = c.h - boxHeight() - BOX_BOTTOM_GAP;
  Paint::paintPopUp(g, padLeft, boxY, c.w - 2 * padLeft, boxHeight());
  const mFont& font = main_.fonts().tahoma_7b_dark;
  const int lineH = main_.fonts().tahoma_8b.getHeight();
  // Centred in h, not in boxHeight(), so the text stays clear of the button row.
  int y = boxY + (h - static_cast<int>(info.size()) * lineH) / 2;
  if (isWait) {
    Paint::paintShukiren(g, c.hw, y - 6, c.gameTick);
    y += 6;
  } else {
    y -= 2;
  }
  for (const std::string& line : info) {
    font.drawString(g, line, c.hw, y, mFont::CENTER);
    y += lineH;
  }
  for (const auto* cmd : {left.get(), center.get(), right.get()}) {
    if (cmd != nullptr && cmd->hasOwnPosition()) Paint::paintCommand(g, main_.fonts(), *cmd);
  }
  if (!c.isTouch) Dialog::paint(g);
}

void MsgDlg::update() {
  Dialog::update();
  if (time != -1 && mSystem::currentTimeMillis() > time) main_.gameCanvas().endDlg();
}

}  // namespace kvo
