#pragma once
// Key numbers of the client's own key model. Per variant, because desktop builds renumber
// the arrows at start-up.
#include <cstdint>

namespace kvo {

class Key {
 public:
  int32_t NUM1 = 1, NUM2 = 2, NUM3 = 3, NUM4 = 4, NUM5 = 5, NUM6 = 6, NUM7 = 7, NUM8 = 8,
          NUM9 = 9;
  int32_t STAR = 10;
  int32_t BOUND = 11;
  int32_t UP = 12;
  int32_t DOWN = 13;
  int32_t LEFT = 14;
  int32_t RIGHT = 15;
  int32_t FIRE = 16;
  int32_t LEFT_SOFTKEY = 17;
  int32_t RIGHT_SOFTKEY = 18;
  int32_t CLEAR = 19;
  int32_t BACK = 20;

  // Desktop builds move the arrows onto 15..18.
  void mapKeyPC(bool isPC) {
    if (!isPC) return;
    UP = 15;
    DOWN = 16;
    LEFT = 17;
    RIGHT = 18;
  }
};

}  // namespace kvo
