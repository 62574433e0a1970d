#include "world/Pace.h"

namespace kvo {

int32_t Pace::PaceTocDo(int32_t base, int32_t step) {
  if (pace == 1.0f) return base;
  if (step == lastStep_ && base == lastBase_) return lastResult_;
  carry_ += static_cast<double>(base) * pace;
  const auto result = static_cast<int32_t>(carry_);
  carry_ -= result;
  lastStep_ = step;
  lastBase_ = base;
  lastResult_ = result;
  return result;
}

int32_t Pace::PaceNhan(int32_t v) const {
  if (pace == 1.0f) return v;
  return static_cast<int32_t>(static_cast<double>(v) * pace);
}

}  // namespace kvo
