// The command line: NUL-separated arguments of any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/Options.h"

// Splits the input at NUL bytes into at most 64 views over the fuzzer's buffer; a final NUL adds
// no empty argument. Parsing must end in -1, 0 or 2, and a 2 must carry a message starting with
// the program's name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  while (!rest.empty() && args.size() < 64) {
    const size_t end = rest.find('\0');
    args.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const kvo::ParsedCommandLine parsed = kvo::parseCommandLine(args);
  if (parsed.exitCode != -1 && parsed.exitCode != 0 && parsed.exitCode != 2) __builtin_trap();
  if (parsed.exitCode == 2 && parsed.message.rfind("kovara: ", 0) != 0) __builtin_trap();
  return 0;
}
