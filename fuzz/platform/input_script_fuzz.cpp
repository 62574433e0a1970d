// Input scripts come from files the user names: any bytes must parse or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto script = kvo::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (script) {
    int64_t last = 0;
    for (const auto& e : script->events()) {
      if (e.step < last) __builtin_trap();  // must come out sorted
      last = e.step;
    }
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
