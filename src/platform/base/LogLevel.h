#pragma once
// How much a log says: each level includes the ones above it.
#include <string_view>

namespace kvo {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

// "error", "warn", "info" or "debug"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

}  // namespace kvo
