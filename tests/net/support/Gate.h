#pragma once
// A one-shot signal between a test and its peer thread. Wait has a deadline, so a test
// that fails before opening the gate never leaves the peer (and its join) hanging.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvo::test {

class Gate {
 public:
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  bool Wait(int timeoutMs = 5000) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace kvo::test
