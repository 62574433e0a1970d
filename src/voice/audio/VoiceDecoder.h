#pragma once
// Opus decoder for one remote participant, with packet-loss concealment.
#include <span>

#include "voice/audio/AudioFormat.h"

struct OpusDecoder;

namespace kvo::audio {

class VoiceDecoder {
 public:
  enum class Result { Ok, Undecodable, WrongDuration };

  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;

  // Decodes one packet that must hold exactly one 20 ms frame; on failure `out` is silence.
  Result decode(std::span<const uint8_t> packet, Frame& out);
  // Fills a frame that never arrived from what the decoder heard before.
  void conceal(Frame& out);
  // Forgets the previous talk spurt.
  void reset();

 private:
  OpusDecoder* decoder_ = nullptr;
};

}  // namespace kvo::audio
