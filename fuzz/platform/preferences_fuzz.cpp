// The preferences file is read back from disk: any bytes must parse or be refused, and
// whatever parses must survive a save and reload unchanged.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Values = std::map<std::string, kvo::Preferences::Value, std::less<>>;
  Values values;
  std::string error;
  if (!kvo::Preferences::parse(std::string_view(reinterpret_cast<const char*>(data), size), values, &error)) {
    return 0;
  }
  Values again;
  if (!kvo::Preferences::parse(kvo::Preferences::serialize(values), again, &error)) __builtin_trap();
  if (again != values) __builtin_trap();
  return 0;
}
