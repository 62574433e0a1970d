#pragma once
// A timed effect on a character (buff, hold, invisibility ...).
#include <cstdint>

namespace kvo {

struct EffectChar {
  int8_t templateId = 0;
  int32_t timeStart = 0;   // as sent (seconds)
  int32_t timeLenght = 0;  // as sent (seconds)
  int16_t param = 0;
  int32_t type = 0;        // of the effect template; 11 and 12 make the character invisible
};

}  // namespace kvo
