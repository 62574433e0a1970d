#pragma once
// The server's log: one line per event, filtered by level, written to stderr unless a sink
// takes the lines (tests, a host that keeps its own log). Passwords never reach it.
// Everything a client sent may be in a line, so control characters are written escaped
// ("\x0a"; a backslash as "\\"): no client can forge a line. Lines that repeat (the same
// text once digits are set aside) are written at most REPEATS_PER_WINDOW times per window;
// the next line after the window says how many were left out.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/LogLevel.h"

namespace kvo::server {

using kvo::LogLevel;
using kvo::parseLogLevel;

// The line with control characters (C0, DEL, C1, line and paragraph separators) escaped.
std::string escapeLogText(std::string_view line);

class ServerLog {
 public:
  static constexpr int REPEATS_PER_WINDOW = 10;
  static constexpr int64_t WINDOW_MS = 10000;

  explicit ServerLog(LogLevel level = LogLevel::Info);
  using Sink = std::function<void(std::string_view line)>;
  using Clock = std::function<int64_t()>;  // milliseconds

  void setLevel(LogLevel level) { level_ = level; }
  // Where the lines go; an empty sink restores stderr.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  void setClock(Clock clock) { clock_ = std::move(clock); }
  bool enabled(LogLevel level) const { return level <= level_; }

  void error(std::string_view line) const { write(LogLevel::Error, line); }
  void warn(std::string_view line) const { write(LogLevel::Warn, line); }
  void info(std::string_view line) const { write(LogLevel::Info, line); }
  void debug(std::string_view line) const { write(LogLevel::Debug, line); }

 private:
  void write(LogLevel level, std::string_view line) const;
  void emit(std::string_view text) const;
  // False when the line is one repeat too many in this window.
  bool admit(std::string_view line, int64_t now) const;

  LogLevel level_;
  Sink sink_;
  Clock clock_;
  mutable std::mutex mutex_;
  mutable int64_t windowStart_ = 0;
  mutable std::map<std::string, int> seen_;   // repeats in this window, by shape
  mutable std::map<std::string, std::pair<std::string, int>> left_;  // by shape: an example and how many
};

}  // namespace kvo::server
