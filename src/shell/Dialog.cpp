#include "shell/Dialog.h"

#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"

namespace kvo {

void Dialog::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  Paint::paintTabSoft(g, main_.fonts(), c.w, c.h, c.cmdW, c.cmdH, left.get(), center.get(),
                      right.get());
}

void Dialog::keyPress(int32_t keyCode) {
  if (const auto action = dialogActionOfKeyCode(keyCode)) main_.gameCanvas().input.press(*action);
}

bool Dialog::fires(const std::shared_ptr<Command>& cmd, InputAction action) {
  if (!cmd) return false;
  GameCanvas& c = main_.gameCanvas();
  // A command without a caption is not drawn, so only its key fires it: the yes/no form's
  // blank centre lies over the other two buttons and would turn a tap on "no" into "yes".
  const bool tapped = !cmd->caption.empty() && c.getCmdPointerLast(cmd.get());
  if (!c.input.take(action) && !tapped) return false;
  c.isPointerClick = false;
  c.isPointerJustRelease = false;
  // Keep the command alive while it runs: its action may replace the dialog's commands.
  std::shared_ptr<Command> running = cmd;
  running->isFocus = false;
  running->performAction();
  return true;
}

void Dialog::update() {
  if (fires(center, InputAction::Fire)) return;
  if (fires(left, InputAction::LeftSoft)) return;
  fires(right, InputAction::RightSoft);
}

void Dialog::show() { main_.gameCanvas().currentDialog = this; }

}  // namespace kvo
