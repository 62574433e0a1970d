#pragma once
// Polls a condition until it holds or the deadline passes.
#include <chrono>
#include <thread>

namespace kvo::test {

template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace kvo::test
