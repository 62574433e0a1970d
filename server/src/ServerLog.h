#pragma once
// The server's log: one line per event, filtered by level, written to stderr unless a sink
// takes the lines (tests, a host that keeps its own log). Passwords never reach it.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace kvo::server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

// "error", "warn", "info" or "debug"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

class ServerLog {
 public:
  explicit ServerLog(LogLevel level = LogLevel::Info) : level_(level) {}
  using Sink = std::function<void(std::string_view line)>;

  void setLevel(LogLevel level) { level_ = level; }
  // Where the lines go; an empty sink restores stderr.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  bool enabled(LogLevel level) const { return level <= level_; }

  void error(std::string_view line) const { write(LogLevel::Error, line); }
  void warn(std::string_view line) const { write(LogLevel::Warn, line); }
  void info(std::string_view line) const { write(LogLevel::Info, line); }
  void debug(std::string_view line) const { write(LogLevel::Debug, line); }

 private:
  void write(LogLevel level, std::string_view line) const;
  LogLevel level_;
  Sink sink_;
};

}  // namespace kvo::server
