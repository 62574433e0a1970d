/*
 * Keeps the process's clock, log sink, log level and warning throttle in one shared state. The
 * mutex guards the clock, the sink and the throttle table, while the level and the clock version
 * are atomics read without it. Clock and sink functions are copied under the lock but called after
 * its release, so calling back into mSystem from them does not deadlock.
 */
#include "platform/base/mSystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace kvo {
namespace {

struct LogState {
  std::mutex mutex;
  mSystem::ClockFn clock;
  mSystem::LogSink sink;
  std::unordered_map<std::string, int64_t> lastLoiNong;
  std::atomic<LogLevel> level{LogLevel::Info};
  std::atomic<uint64_t> clockVersion{0};  // counts the clocks set
};

LogState& state() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static LogState s;
  return s;
}

int64_t steadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t mSystem::currentTimeMillis() {
  // Each thread keeps a copy of the clock and takes it again only once another was set: the
  // time is read many times a step, and taking the lock each time showed in the step.
  thread_local uint64_t version = UINT64_MAX;
  thread_local ClockFn clock;
  LogState& s = state();
  // A thread's version starts at UINT64_MAX, which differs from the counter's 0, so its first call
  // copies the clock.
  if (s.clockVersion.load(std::memory_order_acquire) != version) {
    std::lock_guard lock(s.mutex);
    clock = s.clock;
    // Relaxed is enough here because the counter changes only under this mutex.
    version = s.clockVersion.load(std::memory_order_relaxed);
  }
  return clock ? clock() : steadyMillis();
}

void mSystem::setClock(ClockFn clock) {
  std::lock_guard lock(state().mutex);
  state().clock = std::move(clock);
  state().clockVersion.fetch_add(1, std::memory_order_release);
}

bool mSystem::logs(LogLevel level) {
  if (level <= state().level.load()) return true;
  std::lock_guard lock(state().mutex);
  return static_cast<bool>(state().sink);
}

void mSystem::setLogLevel(LogLevel level) { state().level = level; }

LogLevel mSystem::logLevel() { return state().level.load(); }

void mSystem::log(LogLevel level, std::string_view line) {
  LogSink sink;
  {
    std::lock_guard lock(state().mutex);
    sink = state().sink;
  }
  if (sink) {
    sink(line);
    return;
  }
  if (level > state().level.load()) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void mSystem::logLoiNong(std::string_view place, std::string_view error) {
  // Read before locking, because currentTimeMillis may take the same mutex, which is not
  // recursive.
  const int64_t now = currentTimeMillis();
  {
    std::lock_guard lock(state().mutex);
    // A new place is stored and logged at once. If its last line was at 1000, a call at 5999 is
    // dropped and one at 6000 is logged and becomes the new start; dropped calls do not extend the
    // wait.
    auto [it, fresh] = state().lastLoiNong.try_emplace(std::string(place), now);
    if (!fresh) {
      if (now - it->second < LOI_NONG_INTERVAL_MS) return;
      it->second = now;
    }
  }
  std::string line = "[LOI NONG] ";
  line.append(place).append(" | ").append(error);
  warn(line);
}

void mSystem::setLogSink(LogSink sink) {
  std::lock_guard lock(state().mutex);
  state().sink = std::move(sink);
}

void mSystem::resetLogLoiNong() {
  std::lock_guard lock(state().mutex);
  state().lastLoiNong.clear();
}

}  // namespace kvo
