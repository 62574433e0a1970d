#pragma once
// Input as a backend delivers it, before the engine turns it into GUI passes. Positions
// are pixels measured from the TOP-left, as windows report them.
#include <cstdint>
#include <string>

namespace kvo {

struct RawInput {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text, Scroll, Pause,
                    Resume, Quit };
  Kind kind = Kind::PointerMove;
  float x = 0, y = 0;   // pointer kinds
  int32_t keyCode = 0;  // SDL keycode for key kinds
  bool shift = false;   // key kinds: shift state reported with the key
  float scroll = 0;     // Scroll: positive = wheel turned up (away from the user)
  std::string text;     // Text: UTF-8
};

}  // namespace kvo
