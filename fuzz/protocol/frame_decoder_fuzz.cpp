// The frame reader over an arbitrary byte stream: either direction, keyed or not, fed in
// chunks of varying size, with the key message handled as a client would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "wire/Scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const size_t chunk = 1 + data[1] % 64;
  data += 2;
  size -= 2;
  kvo::Scrambler scrambler;
  if (mode & 1) scrambler.setKey(kvo::chainKey(std::vector<int8_t>{7, -3, 99}));
  const auto direction = (mode & 2) ? kvo::Direction::ToServer : kvo::Direction::ToClient;
  kvo::FrameDecoder decoder(direction, scrambler, (mode & 4) ? 4096 : kvo::MAX_PACKET_LENGTH);
  try {
    for (size_t at = 0; at < size; at += chunk) {
      decoder.feed(data + at, std::min(chunk, size - at));
      while (auto frame = decoder.next()) {
        if (frame->command == kvo::cmd::GET_KEY && !scrambler.hasKey()) {
          scrambler.setKey(kvo::chainKey(kvo::parseKeyMessage(frame->payload).key));
        }
      }
    }
  } catch (const kvo::FrameError&) {
  }
  return 0;
}
