#pragma once
// A worker's step done on the frame thread: the model and the sessions are the frame
// thread's, so a worker hands each step over through the hub's queue and waits for its
// answer. The wait ends early when the worker is asked to stop, and a step the queue forgot
// (the reset to the login screen clears it) answers false, so the worker ends.
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>

#include "automation/HubQueue.h"

namespace kvo {

// The step's answer (true: go on), or false when stopped first; a step that threw throws here.
inline bool onFrameThread(std::stop_token stop, HubQueue& queue, std::function<bool()> step) {
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = promise->get_future();
  queue.post([promise, step = std::move(step)] {
    try {
      promise->set_value(step());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  constexpr auto POLL = std::chrono::milliseconds(20);
  while (!stop.stop_requested()) {
    if (answer.wait_for(POLL) != std::future_status::ready) continue;
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return false;  // forgotten before it ran
    }
  }
  return false;
}

}  // namespace kvo
