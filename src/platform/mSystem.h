#pragma once
// Process-wide system facilities: the game clock and the log.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvo {

class mSystem {
 public:
  using ClockFn = std::function<int64_t()>;
  using LogSink = std::function<void(std::string_view line)>;

  // Game clock in milliseconds; the steady clock unless a manual clock is installed.
  static int64_t currentTimeMillis();
  // Installs a clock (headless manual runs, tests); an empty function restores the real one.
  static void setClock(ClockFn clock);

  // One ordinary log line.
  static void log(std::string_view line);
  // "[LOI NONG] " + place + " | " + error, at most once per 5000 ms per place.
  static void logLoiNong(std::string_view place, std::string_view error);
  // Redirects the log (tests capture it); an empty function restores stderr.
  static void setLogSink(LogSink sink);
  // Forgets the once-per-5-s memory of logLoiNong (tests).
  static void resetLogLoiNong();

  static constexpr int64_t LOI_NONG_INTERVAL_MS = 5000;
};

}  // namespace kvo
