/*
 * Carries work from worker threads to the frame thread and manages those threads' lives. Tasks
 * gather under a lock until runPosted() takes the whole batch; workers get the queue by reference,
 * so it must outlive them. Each worker raises a shared done flag as it ends, which later starts
 * use to clear it away.
 */
#include "automation/HubQueue.h"

#include <exception>

#include "platform/ThreadName.h"
#include "platform/base/mSystem.h"

namespace kvo {

void HubQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // Dropping the front keeps the newest tasks; the warning can come again only after runPosted()
  // resets the flag.
  if (tasks_.size() >= MAX_WAITING) {
    tasks_.pop_front();
    if (!dropLogged_) mSystem::warn("hub: the frame thread's queue is full, the oldest task is dropped");
    dropLogged_ = true;
  }
  tasks_.push_back(std::move(task));
}

void HubQueue::postInfo(std::string text) {
  post([this, text = std::move(text)] {
    if (infoSink_) infoSink_(text);
  });
}

void HubQueue::runPosted() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping lets tasks call post() without deadlock; what they add waits for the next call.
    ready.swap(tasks_);
    dropLogged_ = false;
  }
  for (auto& task : ready) {
    try {
      task();
    } catch (const std::exception& e) {
      mSystem::logLoiNong("ModFunc.Update", e.what());
    }
  }
}

void HubQueue::clear() {
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

size_t HubQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

bool HubQueue::sleepFor(std::stop_token stop, std::chrono::milliseconds ms) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  return !cv.wait_for(lock, stop, ms, [] { return false; });
}

void HubWorkers::start(std::string name, HubQueue::Worker body) {
  std::lock_guard lock(mutex_);
  reap();
  auto done = std::make_shared<std::atomic<bool>>(false);
  HubQueue& queue = queue_;
  // The name is copied here because the record below moves it.
  std::jthread thread([name, body = std::move(body), &queue, doneFlag = done](std::stop_token stop) {
    setCurrentThreadName(name);
    try {
      body(stop, queue);
    } catch (const std::exception& e) {
      mSystem::logLoiNong(name, e.what());
    }
    *doneFlag = true;
  });
  workers_.push_back({std::move(name), std::move(thread), std::move(done)});
}

void HubWorkers::reap() {
  // The caller holds mutex_. Erasing joins the thread, which is brief since the flag is its last
  // act.
  std::erase_if(workers_, [](const Running& w) { return w.done->load(); });
}

void HubWorkers::stopAll() {
  std::vector<Running> stopping;
  {
    std::lock_guard lock(mutex_);
    stopping.swap(workers_);
  }
  // All are asked before any join, so the waits overlap. Joining happens outside the lock, and
  // must not happen on a worker, which would join itself.
  for (Running& w : stopping) w.thread.request_stop();
  stopping.clear();  // each jthread joins as it goes
}

size_t HubWorkers::running() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const Running& w : workers_) n += w.done->load() ? 0 : 1;
  return n;
}

}  // namespace kvo
