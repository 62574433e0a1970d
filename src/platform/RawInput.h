#pragma once
// Input as a backend delivers it, before the engine turns it into GUI passes. Positions
// are pixels measured from the TOP-left, as windows report them.
#include <cstdint>
#include <string>

namespace kvo {

struct RawInput {
  // FocusLost: the window lost the keyboard and the pointer; the engine lets go of whatever
  // was held, so nothing stays pressed while another window has them.
  // Finger*: one finger of a touch screen, told apart by `finger`; the pointer kinds are the
  // mouse's.
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text, Scroll, Pause,
                    Resume, Quit, FocusLost, FingerDown, FingerMove, FingerUp };
  Kind kind = Kind::PointerMove;
  float x = 0, y = 0;   // pointer and finger kinds
  int64_t finger = 0;   // finger kinds
  int32_t keyCode = 0;  // SDL keycode for key kinds
  bool shift = false;   // key kinds: shift state reported with the key
  float scroll = 0;     // Scroll: positive = wheel turned up (away from the user)
  std::string text;     // Text: UTF-8

  static RawInput of(Kind kind) {
    RawInput in;
    in.kind = kind;
    return in;
  }
  static RawInput pointer(Kind kind, float x, float y) {
    RawInput in = of(kind);
    in.x = x;
    in.y = y;
    return in;
  }
  static RawInput touch(Kind kind, int64_t finger, float x, float y) {
    RawInput in = pointer(kind, x, y);
    in.finger = finger;
    return in;
  }
  static RawInput key(Kind kind, int32_t code) {
    RawInput in = of(kind);
    in.keyCode = code;
    return in;
  }
  static RawInput typed(std::string utf8) {
    RawInput in = of(Kind::Text);
    in.text = std::move(utf8);
    return in;
  }
};

}  // namespace kvo
