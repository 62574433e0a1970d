#include "shell/Command.h"

#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"

namespace kvo {

Command::Command(Main& main, std::string caption_, IActionListener* listener, int32_t id,
                 std::any payload)
    : caption(std::move(caption_)), idAction(id), actionListener(listener),
      p(std::move(payload)), main_(&main) {}

void Command::performAction() {
  // The action may replace this very command (a dialog reusing its slots), so everything
  // needed afterwards is copied first.
  Main& main = *main_;
  const std::function<void()> after = callback;
  IActionListener* listener = actionListener;
  const int32_t id = idAction;
  const std::any payload = p;
  main.gameCanvas().clearAllPointerEvent();
  if (listener != nullptr) {
    listener->perform(id, payload);
  } else {
    main.gameScr().perform(id, payload);
  }
  if (after) after();
}

bool Command::isPointerPressInside() {
  GameCanvas& c = main_->gameCanvas();
  isFocus = false;
  if (!c.isPointerHoldIn(x, y, w, h)) return false;
  if (c.isPointerDown) isFocus = true;
  return c.isPointerClick && c.isPointerJustRelease;
}

}  // namespace kvo
