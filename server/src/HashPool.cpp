/*
 * Workers share one mutex-guarded deque: submit() appends a job, run() takes the oldest, executes
 * it unlocked and posts the function it returns to the completion queue.
 */
#include "HashPool.h"

#include "CompletionQueue.h"

namespace kvo::server {

HashPool::HashPool(size_t threads, CompletionQueue& loop) : loop_(loop) {
  for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { run(); });
}

HashPool::~HashPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void HashPool::submit(Job job) {
  if (workers_.empty()) {
    loop_.post(job());
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void HashPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Empty here can only mean stopping_; while jobs remain a stopping worker keeps draining them.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    loop_.post(job());
    lock.lock();
  }
}

}  // namespace kvo::server
