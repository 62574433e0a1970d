#pragma once
// A button or menu entry: a caption and an action reported to a listener (or to the game
// screen when it has none), optionally at its own position with its own images.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Image.h"
#include "shell/IActionListener.h"

namespace kvo {

class Main;

class Command {
 public:
  Command(Main& main, std::string caption, IActionListener* actionListener, int32_t idAction,
          std::any p = {});

  // Clears the pointer events, reports the action, then runs the attached callback.
  void performAction();
  // True when a tap on the command's own rectangle completed; sets isFocus while held.
  bool isPointerPressInside();
  // A command with its own position is drawn and tapped there, not in the command bar.
  bool hasOwnPosition() const { return x >= 0 && y != 0; }

  std::string caption;
  int32_t idAction;
  IActionListener* actionListener;
  std::any p;
  int32_t x = -1, y = 0, w = 68, h = 26;
  std::optional<Image> img, imgFocus;
  bool isFocus = false;
  std::function<void()> callback;

 private:
  Main* main_;
};

}  // namespace kvo
