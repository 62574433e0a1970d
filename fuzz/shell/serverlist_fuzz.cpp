// The server list text (pushed by a server or given on the command line) and its stored
// copy: any bytes either parse or are refused with ServerListError, and never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/ServerList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    if (auto list = kvo::ServerList::parse(text)) {
      int32_t counted = 0;
      for (int32_t n : list->lengthServer) counted += n;
      if (counted > static_cast<int32_t>(list->servers.size())) __builtin_trap();
      for (const auto& e : list->servers) {
        if (e.port < 0 || e.port > 65535) __builtin_trap();
      }
    }
  } catch (const kvo::ServerListError&) {
  }
  if (auto decoded = kvo::ServerList::unscramble(text)) {
    kvo::ServerList::parseStored(*decoded, [](const std::string&) {});
  }
  const std::string stored = kvo::ServerList::scramble(text);
  if (kvo::ServerList::unscramble(stored) != text) __builtin_trap();
  return 0;
}
