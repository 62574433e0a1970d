#pragma once
// A point in time after which a blocking network wait gives up; none() waits for ever.
#include <chrono>
#include <optional>

namespace kvo {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  static Deadline none() { return Deadline(); }
  static Deadline afterMs(int ms) { return Deadline(Clock::now() + std::chrono::milliseconds(ms)); }

  bool expired() const { return at_ && Clock::now() >= *at_; }
  // Timeout argument for poll(): -1 for none, else the milliseconds left (at least 0).
  int pollTimeoutMs() const {
    if (!at_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left > 1000000 ? 1000000 : left);
  }

 private:
  Deadline() = default;
  explicit Deadline(Clock::time_point at) : at_(at) {}
  std::optional<Clock::time_point> at_;
};

}  // namespace kvo
