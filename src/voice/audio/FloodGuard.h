#pragma once
// Token bucket on one participant's packet arrivals: a sender keeps up to a little above the
// 50 frames a second of real speech, with three seconds' worth of catch-up for the burst that
// a stalled connection delivers at once. A real flood runs dry within a fraction of a second.
#include <algorithm>
#include <chrono>

namespace kvo::audio {

class FloodGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kPacketsPerSecond = 60.0;
  static constexpr double kBurst = 150.0;

  void reset(Clock::time_point now) {
    tokens_ = kBurst;
    last_ = now;
  }
  // False when this arrival is beyond the allowance.
  bool admit(Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    if (elapsed > 0) {
      tokens_ = std::min(kBurst, tokens_ + elapsed * kPacketsPerSecond);
      last_ = now;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }

 private:
  double tokens_ = kBurst;
  Clock::time_point last_{};
};

}  // namespace kvo::audio
