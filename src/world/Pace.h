#pragma once
// The game pace the automation hub sets: how much faster than normal the characters run and
// the camera follows. At exactly 1 every speed is its input unchanged.
#include <cstdint>

namespace kvo {

class Pace {
 public:
  float pace = 1.0f;

  // A character's per-step speed under the pace, with a fractional carry shared by every
  // character (the same base in the same step gives the same result).
  int32_t PaceTocDo(int32_t base, int32_t step);
  // Integer part of v x pace (the camera's speed).
  int32_t PaceNhan(int32_t v) const;

 private:
  // Accumulates base x pace between steps; repeats its answer within one step.
  double carry_ = 0;
  int32_t lastBase_ = 0, lastResult_ = 0, lastStep_ = -1;
};

}  // namespace kvo
