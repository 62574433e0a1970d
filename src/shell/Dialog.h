#pragma once
// Base of the modal dialogs: up to three commands, fired by their keys or a tap.
#include <cstdint>
#include <memory>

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
  // Marks the dialog's own key slots.
  virtual void keyPress(int32_t keyCode);
  // Fires a command whose key was pressed or that was tapped (centre, left, right).
  virtual void update();
  // Becomes the canvas's current dialog.
  virtual void show();

  std::shared_ptr<Command> left, center, right;
  int32_t lenCaption = 0;

  // Slots: fire 5 (25 on desktop), up 2 (21), down 8 (22); soft keys 12 and 13 always.
  int fireSlot() const;
  int upSlot() const;
  int downSlot() const;
  static constexpr int LEFT_SLOT = 12, RIGHT_SLOT = 13;

 protected:
  Main& main_;

 private:
  bool fires(const std::shared_ptr<Command>& cmd, int slot);
};

}  // namespace kvo
