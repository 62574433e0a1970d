// Line breaking of server texts shown in dialogs: any bytes, any width.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int maxWidth = static_cast<int>(data[0]) - 8;  // includes widths below any character
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 3; };
  const auto lines = kvo::splitToLines(text, maxWidth, measure);
  if (lines.size() > kvo::MAX_WRAPPED_LINES) __builtin_trap();
  size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  if (bytes > kvo::MAX_WRAPPED_TEXT_BYTES) __builtin_trap();
  return 0;
}
