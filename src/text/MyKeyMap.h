#pragma once
// Engine (SDL) key codes to the client's key codes. The table never changes, so both
// variants read the same one.
#include <cstdint>

namespace kvo {

class MyKeyMap {
 public:
  // Esc: it closes what is open on top (a menu, the panel, the chat field).
  static constexpr int32_t ESCAPE = 27;

  // The client code of an SDL keycode; 0 when the key is not in the table.
  static int32_t map(int32_t sdlKey);
};

}  // namespace kvo
