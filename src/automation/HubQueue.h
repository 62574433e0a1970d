#pragma once
// The one way from the hub's worker threads to the frame thread: a locked queue of tasks (an
// information line to show, a request to send) that the hub's scheduler runs on the frame
// thread; and the workers themselves, one thread per start, stopped when the hub asks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace kvo {

class HubQueue {
 public:
  // Tasks beyond this wait are dropped (the oldest first), with one log line per burst.
  static constexpr size_t MAX_WAITING = 1024;
  // A worker's body; `queue` is how it reaches the frame thread.
  using Worker = std::function<void(std::stop_token stop, HubQueue& queue)>;

  // From any thread.
  void post(std::function<void()> task);
  // From any thread: `text` for the information line (shown by the task the hub installs).
  void postInfo(std::string text);
  // The frame thread: what shows a posted line.
  void setInfoSink(std::function<void(const std::string&)> sink) { infoSink_ = std::move(sink); }
  // The frame thread: runs what was posted, in order, outside the lock.
  void runPosted();
  // The frame thread: forgets what waits (the reset to the login screen).
  void clear();
  size_t waiting() const;

  // Sleeps `ms` unless asked to stop; false when asked.
  static bool sleepFor(std::stop_token stop, std::chrono::milliseconds ms);

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool dropLogged_ = false;
  std::function<void(const std::string&)> infoSink_;
};

class HubWorkers {
 public:
  explicit HubWorkers(HubQueue& queue) : queue_(queue) {}
  // Asks every worker to stop and waits for them.
  ~HubWorkers() { stopAll(); }
  HubWorkers(const HubWorkers&) = delete;
  HubWorkers& operator=(const HubWorkers&) = delete;

  // A new thread runs `body`; a failure in it is logged under its name.
  void start(std::string name, HubQueue::Worker body);
  void stopAll();
  size_t running() const;

 private:
  struct Running {
    std::string name;
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Threads that ended are joined and forgotten.
  void reap();

  HubQueue& queue_;
  mutable std::mutex mutex_;
  std::vector<Running> workers_;
};

}  // namespace kvo
