/*
 * Looks up a level's name in a fixed table by exact, case-sensitive match; an unknown name leaves
 * out as it was.
 */
#include "platform/base/LogLevel.h"

#include <utility>

namespace kvo {

bool parseLogLevel(std::string_view text, LogLevel& out) {
  static constexpr std::pair<std::string_view, LogLevel> names[] = {
      {"error", LogLevel::Error}, {"warn", LogLevel::Warn}, {"info", LogLevel::Info}, {"debug", LogLevel::Debug}};
  for (const auto& [name, level] : names) {
    if (text == name) {
      out = level;
      return true;
    }
  }
  return false;
}

}  // namespace kvo
