#pragma once
// A few worker threads for the slow password work (PBKDF2 takes tens of milliseconds), so
// the event loop never runs it. A job runs on a worker and returns what then runs on the
// loop, through the completion queue.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kvo::server {

class CompletionQueue;

class HashPool {
 public:
  using Job = std::function<std::function<void()>()>;

  // threads 0: each job runs inside submit() (the fuzz targets), its result still through
  // the queue.
  HashPool(size_t threads, CompletionQueue& loop);
  ~HashPool();  // finishes the queued jobs
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  void submit(Job job);

 private:
  void run();

  CompletionQueue& loop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace kvo::server
