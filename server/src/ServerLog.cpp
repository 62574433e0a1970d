#include "ServerLog.h"

#include <cstdio>

namespace kvo::server {

bool parseLogLevel(std::string_view text, LogLevel& out) {
  static constexpr std::pair<std::string_view, LogLevel> names[] = {
      {"error", LogLevel::Error}, {"warn", LogLevel::Warn}, {"info", LogLevel::Info}, {"debug", LogLevel::Debug}};
  for (const auto& [name, level] : names)
    if (text == name) {
      out = level;
      return true;
    }
  return false;
}

void ServerLog::write(LogLevel level, std::string_view line) const {
  if (!enabled(level)) return;
  static constexpr std::string_view tags[] = {"[server] ERROR ", "[server] WARN ", "[server] ", "[server] debug "};
  std::string text(tags[static_cast<int>(level)]);
  text += line;
  if (sink_)
    sink_(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace kvo::server
