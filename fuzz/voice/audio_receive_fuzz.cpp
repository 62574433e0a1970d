// The voice receive path fed arbitrary packets: jitter buffers, Opus decoding, concealment and
// the mixer must stay in bounds and never play anything but finite samples in [-1, 1].
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "voice/audio/PlaybackMixer.h"

namespace {

// Each record: participant (1 byte), sequence step (1 byte, signed), time step in ms
// (1 byte), length (1 byte; 255 means an oversized packet of 1,200 bytes), then the bytes.
struct Reader {
  std::span<const uint8_t> data;
  size_t at = 0;
  bool has(size_t n) const { return at + n <= data.size(); }
  uint8_t byte() { return data[at++]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvo::audio;
  static PlaybackMixer mixer;  // big; reused, participants renewed per input
  mixer.removeAllParticipants();
  for (uint32_t id = 1; id <= 4; ++id) mixer.addParticipant(id);
  mixer.setVolume(2, 100.0f);
  mixer.setReceiving(4, false);

  static std::array<uint8_t, 1200> oversized{};
  Reader in{{data, size}};
  uint64_t sequence[5] = {};
  FloodGuard::Clock::time_point now{};
  Frame out;
  int records = 0;
  while (in.has(4)) {
    const uint32_t id = in.byte() % 5;  // 0 is no participant
    sequence[id] += static_cast<int8_t>(in.byte());
    now += std::chrono::milliseconds(in.byte());
    const uint8_t length = in.byte();
    std::span<const uint8_t> packet;
    if (length == 255) {
      packet = oversized;
    } else {
      const size_t n = std::min<size_t>(length, size - in.at);
      packet = {data + in.at, n};
      in.at += n;
    }
    mixer.pushPacket(id, sequence[id], packet, now);
    if (++records % 3 == 0) {
      mixer.render(out.data(), out.size());
      for (float s : out) {
        if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
      }
    }
  }
  for (int i = 0; i < 8; ++i) mixer.render(out.data(), out.size());
  mixer.takeNewBlocks();
  return 0;
}
