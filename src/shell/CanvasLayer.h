#pragma once
// A layer above the current screen that later features plug into the canvas (the chat
// popups, the pop-up menu, the side panels). When shown it takes the step's input.
#include <cstdint>

namespace kvo {

class mGraphics;

class CanvasLayer {
 public:
  virtual ~CanvasLayer() = default;
  virtual bool isShown() const = 0;
  // One step with the input (the layer's update and key pass).
  virtual void update() = 0;
  virtual void paint(mGraphics& g) = 0;
  // A key while the layer shows; true when it took the key (the screen does not get it).
  virtual bool keyPress(int32_t /*keyCode*/) { return false; }
};

}  // namespace kvo
