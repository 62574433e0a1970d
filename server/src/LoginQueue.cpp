/*
 * Keeps one due time per account: the first secondsLeft() sets it, repeated calls leave it
 * unchanged, and the call that passes erases it.
 */
#include "LoginQueue.h"

#include <algorithm>
#include <cctype>

namespace kvo::server {

namespace {
constexpr int64_t LET_THROUGH_MS = 250;
constexpr int64_t FORGET_AFTER_MS = 60000;
}  // namespace

int LoginQueue::secondsLeft(const std::string& account, int64_t now) {
  if (waitMs_ <= 0) return 0;
  std::string key(account);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto [it, fresh] = due_.try_emplace(key, now + waitMs_);
  const int64_t left = it->second - now;
  if (left <= LET_THROUGH_MS) {
    due_.erase(it);
    return 0;
  }
  // Rounds up: 251 ms left gives (251 + 999) / 1000 = 1, not 0, which would mean go on.
  return static_cast<int>((left + 999) / 1000);
}

void LoginQueue::prune(int64_t now) {
  std::erase_if(due_, [now](const auto& entry) { return now > entry.second + FORGET_AFTER_MS; });
}

}  // namespace kvo::server
