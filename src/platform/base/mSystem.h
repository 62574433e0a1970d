#pragma once
// Process-wide system facilities: the game clock and the log.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/LogLevel.h"

namespace kvo {

class mSystem {
 public:
  using ClockFn = std::function<int64_t()>;
  using LogSink = std::function<void(std::string_view line)>;

  // Game clock in milliseconds; the steady clock unless a manual clock is installed.
  static int64_t currentTimeMillis();
  // Installs a clock (headless manual runs, tests); an empty function restores the real one.
  static void setClock(ClockFn clock);

  // One log line at a level. log() is info: what a player or an operator needs; debug() is
  // for tracing the game's own workings. The console (stderr) shows the lines within the log
  // level; a sink sees every line.
  static void log(LogLevel level, std::string_view line);
  static void log(std::string_view line) { log(LogLevel::Info, line); }
  static void debug(std::string_view line) { log(LogLevel::Debug, line); }
  static void warn(std::string_view line) { log(LogLevel::Warn, line); }
  static void error(std::string_view line) { log(LogLevel::Error, line); }
  // True when a line of this level goes anywhere (to skip building a costly one).
  static bool logs(LogLevel level);
  // Info unless set (--log-level).
  static void setLogLevel(LogLevel level);
  static LogLevel logLevel();
  // "[LOI NONG] " + place + " | " + error as a warning, at most once per 5000 ms per place.
  static void logLoiNong(std::string_view place, std::string_view error);
  // Redirects every log line (tests capture them); an empty function restores stderr.
  static void setLogSink(LogSink sink);
  // Forgets the once-per-5-s memory of logLoiNong (tests).
  static void resetLogLoiNong();

  static constexpr int64_t LOI_NONG_INTERVAL_MS = 5000;
};

}  // namespace kvo
