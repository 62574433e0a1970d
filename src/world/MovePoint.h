#pragma once
// A target point queued for a character's walk.
#include <cstdint>

namespace kvo {

struct MovePoint {
  int32_t xEnd = 0, yEnd = 0;
  int32_t dir = 0;
  int32_t status = 0;
};

}  // namespace kvo
