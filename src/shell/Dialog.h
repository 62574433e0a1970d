#pragma once
// Base of the modal dialogs: up to three commands, fired by their keys or a tap.
#include <cstdint>
#include <memory>

#include "game/InputAction.h"

namespace kvo {

class Main;
class mGraphics;
class Command;

class Dialog {
 public:
  explicit Dialog(Main& main) : main_(main) {}
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Soft-key bar.
  virtual void paint(mGraphics& g);
  // The arrows, fire and the soft keys press their input actions.
  virtual void keyPress(int32_t keyCode);
  // Fires a command whose key was pressed or that was tapped (centre, left, right).
  virtual void update();
  // Becomes the canvas's current dialog.
  virtual void show();

  std::shared_ptr<Command> left, center, right;
  int32_t lenCaption = 0;

 protected:
  Main& main_;

 private:
  bool fires(const std::shared_ptr<Command>& cmd, InputAction action);
};

}  // namespace kvo
