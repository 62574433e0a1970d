#pragma once
// Opus encoder for the microphone: one 20 ms frame in, one packet out.
#include <span>

#include "voice/audio/AudioFormat.h"

struct OpusEncoder;

namespace kvo::audio {

class VoiceEncoder {
 public:
  explicit VoiceEncoder(int bitrate = kOpusBitrate);
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;

  // The packet for one frame, valid until the next call; empty if the codec failed.
  std::span<const uint8_t> encode(const Frame& pcm);

 private:
  OpusEncoder* encoder_ = nullptr;
  std::array<uint8_t, kMaxOpusPacketBytes> packet_{};
};

}  // namespace kvo::audio
