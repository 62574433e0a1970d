#pragma once
// A token bucket on a millisecond clock: a burst that may be spent at once, refilled at a
// steady rate.
#include <cstdint>

namespace kvo::server {

class TokenBucket {
 public:
  TokenBucket(double burst, double perSecond) : burst_(burst), perMs_(perSecond / 1000), tokens_(burst) {}
  // Takes one token when there is one.
  bool take(int64_t nowMs);
  // Whether take() would succeed now (refills, takes nothing).
  bool ready(int64_t nowMs);
  // When take() will succeed next: nowMs when it would now.
  int64_t readyAt(int64_t nowMs);

 private:
  void refill(int64_t nowMs);
  double burst_, perMs_, tokens_;
  int64_t last_ = 0;
  bool started_ = false;
};

}  // namespace kvo::server
