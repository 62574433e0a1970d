#pragma once
// A layer above the current screen that later features plug into the canvas (the chat
// popups, the pop-up menu, the side panels). When shown it takes the step's input.
#include <cstdint>
#include <string_view>

namespace kvo {

class mGraphics;

class CanvasLayer {
 public:
  virtual ~CanvasLayer() = default;
  virtual bool isShown() const = 0;
  // One step with the input (the layer's update and key pass).
  virtual void update() = 0;
  virtual void paint(mGraphics& g) = 0;
  // A key as it arrives, before the screen sees it; true when the layer took it. Called while
  // the layer shows (and, for the side panel, while hidden: its own open key).
  virtual bool keyPress(int32_t /*keyCode*/) { return false; }
  // Typed text as it arrives, before the screen; true when the layer took it (its input line).
  virtual bool takeText(std::string_view /*utf8*/) { return false; }
};

// A layer that exists and shows.
inline bool shown(const CanvasLayer* layer) { return layer != nullptr && layer->isShown(); }

}  // namespace kvo
