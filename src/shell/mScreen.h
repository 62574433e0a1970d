#pragma once
// Base of every full-screen state of the client; exactly one is current per variant.
// The fields every screen shares (command bar size, which bar button is touched) live once
// per variant in GameCanvas.
#include <any>
#include <cstdint>
#include <memory>
#include <string_view>

#include "shell/IActionListener.h"

namespace kvo {

class Main;
class mGraphics;
class Command;

class mScreen : public IActionListener {
 public:
  explicit mScreen(Main& main) : main_(main) {}
  ~mScreen() override = default;
  mScreen(const mScreen&) = delete;
  mScreen& operator=(const mScreen&) = delete;

  // Clears the keys, unloads the current screen and makes this one current.
  virtual void switchToMe();
  virtual void unLoad() {}
  virtual void keyPress(int /*keyCode*/) {}
  // Text typed through the platform's text input (UTF-8, input methods included).
  virtual void onTextInput(std::string_view /*text*/) {}
  virtual void update() {}
  // The command bar: soft keys, fire and taps fire the three commands.
  virtual void updateKey();
  // Draws the command bar.
  virtual void paint(mGraphics& g);
  // The canvas changed size while this screen is current: lay its controls out again.
  virtual void canvasResized() {}
  void perform(int32_t /*idAction*/, const std::any& /*p*/) override {}

  // True when cmd was tapped: at its own position, else in its command-bar slot.
  bool getCmdPointerLast(Command* cmd);

  std::shared_ptr<Command> left, center, right, cmdClose;

 protected:
  Main& main_;
};

}  // namespace kvo
