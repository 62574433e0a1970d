// Random server answers through the handshake checks: accepted or a NetError, nothing else.
#include <cstdint>
#include <string_view>

#include "net/NetError.h"
#include "net/WsHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Read the way the transport does: up to the blank line or the cut.
  std::string_view answer(reinterpret_cast<const char*>(data), size);
  for (size_t n = 1; n <= answer.size(); ++n) {
    if (kvo::WsTraLoiDu(answer.substr(0, n))) {
      answer = answer.substr(0, n);
      break;
    }
  }
  try {
    kvo::WsKiemTraTraLoi(answer, "dGhlIHNhbXBsZSBub25jZQ==");
  } catch (const kvo::NetError&) {
  }
  return 0;
}
