#pragma once
// Base of every full-screen state of the client; exactly one is current per variant.

namespace kvo {

class Main;
class mGraphics;

class mScreen {
 public:
  explicit mScreen(Main& main) : main_(main) {}
  virtual ~mScreen() = default;
  mScreen(const mScreen&) = delete;
  mScreen& operator=(const mScreen&) = delete;

  virtual void switchToMe();
  virtual void unLoad() {}
  virtual void keyPress(int /*keyCode*/) {}
  virtual void update() {}
  virtual void updateKey() {}
  virtual void paint(mGraphics& /*g*/) {}

 protected:
  Main& main_;
};

}  // namespace kvo
