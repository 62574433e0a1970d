#include "shell/Dialog.h"

#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"

namespace kvo {

int Dialog::fireSlot() const { return main_.isPC ? 25 : 5; }
int Dialog::upSlot() const { return main_.isPC ? 21 : 2; }
int Dialog::downSlot() const { return main_.isPC ? 22 : 8; }

void Dialog::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  Paint::paintTabSoft(g, main_.fonts(), c.w, c.h, c.cmdW, c.cmdH, left.get(), center.get(),
                      right.get());
}

void Dialog::keyPress(int32_t keyCode) {
  int slot = -1;
  switch (keyCode) {
    case -6:
    case -21: slot = LEFT_SLOT; break;
    case -7:
    case -22: slot = RIGHT_SLOT; break;
    case -5:
    case 10: slot = fireSlot(); break;
    case -1:
    case -38: slot = upSlot(); break;
    case -2:
    case -39: slot = downSlot(); break;
    default: return;
  }
  GameCanvas& c = main_.gameCanvas();
  c.keyPressed[slot] = true;
  c.keyHold[slot] = true;
}

bool Dialog::fires(const std::shared_ptr<Command>& cmd, int slot) {
  if (!cmd) return false;
  GameCanvas& c = main_.gameCanvas();
  // A command without a caption is not drawn, so only its key fires it: the yes/no form's
  // blank centre lies over the other two buttons and would turn a tap on "no" into "yes".
  const bool tapped = !cmd->caption.empty() && c.getCmdPointerLast(cmd.get());
  if (!c.keyPressed[slot] && !tapped) return false;
  c.keyPressed[slot] = false;
  c.isPointerClick = false;
  c.isPointerJustRelease = false;
  // Keep the command alive while it runs: its action may replace the dialog's commands.
  std::shared_ptr<Command> running = cmd;
  running->isFocus = false;
  running->performAction();
  return true;
}

void Dialog::update() {
  if (fires(center, fireSlot())) return;
  if (fires(left, LEFT_SLOT)) return;
  fires(right, RIGHT_SLOT);
}

void Dialog::show() { main_.gameCanvas().currentDialog = this; }

}  // namespace kvo
