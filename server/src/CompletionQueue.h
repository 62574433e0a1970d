#pragma once
// Work finished on another thread (a password hashed on a worker, a transaction made
// durable by the database writer) comes back to the event loop through this queue: any
// thread posts a function, the loop wakes on fd() and runs them all on its own thread.
#include <functional>
#include <mutex>
#include <vector>

namespace kvo::server {

class CompletionQueue {
 public:
  CompletionQueue();
  ~CompletionQueue();
  CompletionQueue(const CompletionQueue&) = delete;
  CompletionQueue& operator=(const CompletionQueue&) = delete;

  // Thread-safe; wakes the loop.
  void post(std::function<void()> fn);
  // Readable while functions wait; the loop polls it.
  int fd() const { return fd_; }
  // Runs what was posted so far, in order, on the calling thread (the loop's). Functions
  // posted meanwhile run on the next call. Returns how many ran.
  size_t runPending();

 private:
  int fd_ = -1;
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace kvo::server
