/*
 * Holds a single notice and draws it centred near the top of the canvas until its delay, counted
 * in update calls and not in milliseconds, runs out or hide is called.
 */
#include "shell/InfoDlg.h"

#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "text/mResources.h"

namespace kvo {

void InfoDlg::show(const std::string& t, std::optional<std::string> subtitle, int32_t d) {
  isShow = true;
  title = t;
  subtitke = std::move(subtitle);
  delay = d;
}

void InfoDlg::showWait() {
  show(main_.resources().PLEASEWAIT, std::nullopt, 1000);
  // The lock is what makes paint choose the spinner form; show does not set it.
  isLock = true;
}

void InfoDlg::hide() {
  title.clear();
  subtitke.reset();
  isLock = false;
  delay = 0;
  isShow = false;
}

void InfoDlg::update() {
  // A notice shown with delay 0 is not counted down and stays until it is hidden or replaced.
  if (delay < 1) return;
  if (--delay == 0) hide();
}

void InfoDlg::paint(mGraphics& g) {
  if (!isShow) return;
  // A locked notice stays undrawn while more than 4990 updates remain: from 5000 it first appears
  // after ten updates, from showWait's 1000 at once.
  if (isLock && delay > LOCKED_HIDDEN_DELAY) return;
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  Paint::paintPopUp(g, c.hw - FRAME_W / 2, 10, FRAME_W, FRAME_H);
  const int half = f.tahoma_7b_dark.getHeight() / 2;
  if (isLock) {
    Paint::paintShukiren(g, c.hw - f.tahoma_7b_dark.getWidth(title) / 2 - 6, 31, c.gameTick);
    f.tahoma_7b_dark.drawString(g, title, c.hw + 5, 31 - half, mFont::CENTER);
  } else if (subtitke) {
    f.tahoma_7b_dark.drawString(g, title, c.hw, 23 - half, mFont::CENTER);
    f.tahoma_7.drawString(g, *subtitke, c.hw, 40 - half, mFont::CENTER);
  } else {
    f.tahoma_7b_dark.drawString(g, title, c.hw, 31 - half, mFont::CENTER);
  }
}

}  // namespace kvo
