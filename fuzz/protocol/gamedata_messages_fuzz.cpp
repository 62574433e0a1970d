// The download, image and effect messages through the dispatcher of one variant: the first
// byte picks the command, the rest is its payload.
#include <cstddef>
#include <cstdint>

#include "protocol/Controller.h"
#include "wire/Message.h"
#include "fuzz/world/fuzz_variant.h"

using namespace kvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int8_t commands[] = {-87, -28, -74, -67, -66, 66, 11, -32, -105};
  const int8_t cmd = commands[data[0] % (sizeof commands)];
  Message msg(cmd, ByteArray(data + 1, data + size));
  fuzz::variant().controller().onMessage(msg);
  return 0;
}
