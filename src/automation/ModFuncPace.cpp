// The pace hooks: speeds scaled by the hub's game pace.
#include "automation/ModFunc.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"

namespace kvo {

// The fraction cut off is carried into the next step: from a carry of 0, pace 1.5 turns a base of
// 5 into 7, then 8. A repeat with the same step and base gets the stored result, leaving the carry
// alone.
int32_t ModFunc::NhipLe::Nhan(float paceNow, int32_t base, int32_t step) {
  if (step == lastStep && base == lastBase) return lastResult;
  carry += static_cast<double>(base) * paceNow;
  const auto result = static_cast<int32_t>(carry);
  carry -= result;
  lastStep = step;
  lastBase = base;
  lastResult = result;
  return result;
}

int32_t ModFunc::PaceTocDo(int32_t base) {
  if (pace == 1.0f) return base;
  return nhipTocDo.Nhan(pace, base, main_.gameCanvas().gameTick);
}

int32_t ModFunc::PaceNhan(int32_t v) const {
  if (pace == 1.0f) return v;
  return static_cast<int32_t>(static_cast<double>(v) * pace);
}

}  // namespace kvo
