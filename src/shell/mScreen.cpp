/*
 * Holds what screens share: becoming the current one, firing the three commands and drawing them.
 * The commands are the screen's own, while the keys, pointer flags and bar size live in
 * GameCanvas, so a switch must clear the keys or the new screen would react to the old one's
 * presses.
 */
#include "shell/mScreen.h"

#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"

namespace kvo {

void mScreen::switchToMe() {
  GameCanvas& c = main_.gameCanvas();
  c.clearKeyPressed();
  c.clearKeyHold();
  // The old screen unloads while it is still current; switching to the screen already shown skips
  // this.
  if (c.currentScreen != nullptr && c.currentScreen != this) c.currentScreen->unLoad();
  c.currentScreen = this;
}

void mScreen::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  // Each entry fires on its action or a completed tap; the action may replace the screen's
  // commands, so the command is held while it runs.
  const struct {
    std::shared_ptr<Command> cmd;
    InputAction action;
  } bar[] = {{center, InputAction::Fire}, {left, InputAction::LeftSoft}, {right, InputAction::RightSoft}};
  for (const auto& entry : bar) {
    if (!entry.cmd) continue;
    if (c.input.pressed(entry.action) || getCmdPointerLast(entry.cmd.get())) {
      // The input is consumed before the action runs, so a screen the action opens does not see
      // the same press. Only one command fires per pass, the center one first.
      c.input.take(entry.action);
      c.isPointerClick = false;
      c.isPointerJustRelease = false;
      entry.cmd->performAction();
      return;
    }
  }
}

void mScreen::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& fonts = main_.fonts();
  for (const auto* cmd : {left.get(), center.get(), right.get()}) {
    if (cmd != nullptr && cmd->hasOwnPosition()) Paint::paintCommand(g, fonts, *cmd);
  }
  auto inBar = [](const std::shared_ptr<Command>& cmd) {
    return cmd && !cmd->hasOwnPosition() ? cmd.get() : nullptr;
  };
  Paint::paintTabSoft(g, fonts, c.w, c.h, c.cmdW, c.cmdH, inBar(left), inBar(center),
                      inBar(right));
}

bool mScreen::getCmdPointerLast(Command* cmd) { return main_.gameCanvas().getCmdPointerLast(cmd); }

}  // namespace kvo
