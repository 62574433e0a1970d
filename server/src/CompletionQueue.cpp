/*
 * Pairs a locked list with an eventfd counter: posting raises the counter, and draining clears it
 * before taking the list.
 */
#include "CompletionQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kvo::server {

CompletionQueue::CompletionQueue() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

CompletionQueue::~CompletionQueue() { ::close(fd_); }

void CompletionQueue::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
  }
  const uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

size_t CompletionQueue::runPending() {
  uint64_t count = 0;
  // Cleared before the swap; the other way round, a post landing in between would lose its
  // wake-up.
  [[maybe_unused]] const auto n = ::read(fd_, &count, sizeof count);
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  // Run outside the lock, so a function may itself post.
  for (auto& fn : batch) fn();
  return batch.size();
}

}  // namespace kvo::server
