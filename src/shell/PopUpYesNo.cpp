/*
 * Shows a one-line text with a countdown and places the yes button beside it. setPopUp starts the
 * count, update moves the frame and takes off seconds, and paint draws at the position update last
 * set, so update has to run before the first paint. Running out only makes update return false; no
 * command is called.
 */
#include "shell/PopUpYesNo.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "text/mResources.h"

namespace kvo {
namespace {

void useButtonArt(Main& main, Command& cmd) {
  const GameCanvas& c = main.gameCanvas();
  cmd.img = c.imgNut;
  cmd.imgFocus = c.imgNutF;
  if (cmd.img) {
    // Image pixels become canvas units: 70 pixels at zoom 2 give 35; a zoom below 1 counts as 1.
    cmd.w = cmd.img->getWidth() / std::max(1, main.g().zoomLevel);
    cmd.h = cmd.img->getHeight() / std::max(1, main.g().zoomLevel);
  }
}

}  // namespace

void PopUpYesNo::setPopUp(const std::string& text, std::shared_ptr<Command> yes,
                          std::shared_ptr<Command> no) {
  info = {text};
  H = 29;
  cmdYes = std::move(yes);
  cmdNo = std::move(no);
  for (Command* cmd : {cmdYes.get(), cmdNo.get()}) {
    if (cmd != nullptr) useButtonArt(main_, *cmd);
  }
  last = mSystem::currentTimeMillis();
  const auto length = static_cast<int32_t>(Utf8Chars::count(text));
  // 44 characters give 15 seconds, 45 also give 45 / 3 = 15, and 90 give 30.
  dem = length < SHORT_TEXT ? 15 : length / 3;
  scrollX = 0;
}

bool PopUpYesNo::update() {
  if (info.empty()) return true;
  const GameCanvas& c = main_.gameCanvas();
  X = c.w - W - 5;
  Y = 45;
  // With W = 120 this holds from a canvas width of 326: at 400 the frame sits at X = 225, Y = 5.
  if (W + 155 < c.w - 50) {
    X = c.w - W - 55;
    Y = 5;
  }
  if (cmdYes) {
    cmdYes->x = X - 35;
    cmdYes->y = Y;
  }
  curr = mSystem::currentTimeMillis();
  mSystem::debug("curr - last= " + std::to_string(curr - last));
  if (curr - last >= 1000) {
    // Restarts from now, so a gap of three seconds between steps takes off one count, not three.
    last = curr;
    if (dem > 0) --dem;
  }
  return dem > 0;
}

int32_t PopUpYesNo::frameHeight() const { return H + (main_.gameCanvas().isTouch ? 0 : 10); }

bool PopUpYesNo::contains(int32_t x, int32_t y) const {
  return !info.empty() && x >= X && x <= X + W && y >= Y && y <= Y + frameHeight();
}

void PopUpYesNo::paint(mGraphics& g) {
  if (info.empty()) return;
  GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  const int frameH = frameHeight();
  Paint::paintPopUp(g, X, Y, W, frameH);
  g.setClip(X + 5, Y, W - 10, frameH);
  const int textW = f.tahoma_7.getWidth(info[0]);
  // Advances once per paint: a text 200 wide enters at the right edge and starts over after 200 +
  // 120 steps, when it has left the frame.
  if (textW > W - 10) scrollX = (scrollX + 1) % (textW + W);
  f.tahoma_7.drawString(g, info[0], X + 5 - (textW > W - 10 ? scrollX - (W - 10) : 0), Y + 4,
                        mFont::LEFT);
  // The yes button lies left of the frame, so the clip has to end before it is drawn.
  g.resetClip();
  if (c.isTouch) {
    if (cmdYes) Paint::paintCommand(g, f, *cmdYes);
    if (cmdYes) {
      f.tahoma_7b_yellow.drawString(g, std::to_string(dem), cmdYes->x + cmdYes->w / 2,
                                    cmdYes->y + cmdYes->h + 1, mFont::CENTER);
    }
  } else {
    const mResources& r = main_.resources();
    f.tahoma_7b_blue.drawString(g, r.do_accept + std::to_string(dem) + ")", X + W / 2,
                                Y + frameH - f.tahoma_7b_blue.getHeight() - 2, mFont::CENTER);
  }
}

}  // namespace kvo
