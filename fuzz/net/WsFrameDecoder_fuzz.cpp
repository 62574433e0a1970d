// Random bytes through the frame decoder: whole frames or a clean WsFrameError, never a
// read past the input or an allocation beyond the length cap.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/WsFrameCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the side and the strictness; a small cap keeps runs fast.
  const kvo::WsDecodeRules rules{
      .mask = (data[0] & 1) ? kvo::WsMask::Required : kvo::WsMask::Forbidden,
      .maxLength = (data[0] & 2) ? kvo::KHUNG_TOI_DA : 4096,
      .strict = (data[0] & 4) != 0,
  };
  std::span<const uint8_t> rest(data + 1, size - 1);
  try {
    while (!rest.empty()) {
      const auto frame = kvo::DecodeWsFrame(rest, rules);
      if (!frame) break;
      if (frame->consumed > rest.size() || frame->payload.size() > rules.maxLength ||
          frame->payload.size() != frame->header.length) {
        std::abort();
      }
      rest = rest.subspan(frame->consumed);
    }
  } catch (const kvo::WsFrameError&) {
  }
  return 0;
}
