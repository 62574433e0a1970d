#include "world/Pace.h"

namespace kvo {

int32_t NhipLe::Nhan(float pace, int32_t base, int32_t frame) {
  if (frame == khung && base == coSoCu) return ketQua;
  le += static_cast<float>(base) * pace;
  const auto result = static_cast<int32_t>(le);
  le -= static_cast<float>(result);
  khung = frame;
  coSoCu = base;
  ketQua = result;
  return result;
}

int32_t Pace::PaceNhan(int32_t v) const {
  if (pace == 1.0f) return v;
  return static_cast<int32_t>(static_cast<double>(v) * pace);
}

int32_t Pace::PaceBuoc() {
  if (pace == 1.0f) return 1;
  leBuocAnim += pace;
  const auto steps = static_cast<int32_t>(leBuocAnim);
  leBuocAnim -= static_cast<float>(steps);
  return steps;
}

}  // namespace kvo
