#include "TokenBucket.h"

#include <algorithm>

namespace kvo::server {

void TokenBucket::refill(int64_t nowMs) {
  // A clock that went back refills nothing and counts from where it is now.
  if (started_ && nowMs > last_) tokens_ = std::min(burst_, tokens_ + static_cast<double>(nowMs - last_) * perMs_);
  last_ = nowMs;
  started_ = true;
}

bool TokenBucket::ready(int64_t nowMs) {
  refill(nowMs);
  return tokens_ >= 1;
}

int64_t TokenBucket::readyAt(int64_t nowMs) {
  if (ready(nowMs)) return nowMs;
  return nowMs + static_cast<int64_t>((1 - tokens_) / perMs_) + 1;
}

bool TokenBucket::take(int64_t nowMs) {
  if (!ready(nowMs)) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace kvo::server
