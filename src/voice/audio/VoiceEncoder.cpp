/*
 * Compresses microphone frames with an Opus encoder tuned for speech. The codec state carries over
 * between frames, and each packet is written into the same member buffer.
 */
#include "voice/audio/VoiceEncoder.h"

#include <opus.h>

#include <stdexcept>
#include <string>

namespace kvo::audio {

VoiceEncoder::VoiceEncoder(int bitrate) {
  int error = OPUS_OK;
  encoder_ = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK || encoder_ == nullptr) {
    throw std::runtime_error(std::string("opus encoder: ") + opus_strerror(error));
  }
  opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitrate));
  opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  // Phones run this too: complexity 5 keeps speech clear at a fraction of the top setting's cost.
  opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(5));
}

VoiceEncoder::~VoiceEncoder() { opus_encoder_destroy(encoder_); }

std::span<const uint8_t> VoiceEncoder::encode(const Frame& pcm) {
  // The buffer size is also the upper limit Opus keeps the packet to.
  const opus_int32 bytes = opus_encode_float(encoder_, pcm.data(), kFrameSamples, packet_.data(),
                                             static_cast<opus_int32>(packet_.size()));
  // Negative values are Opus error codes and must not reach the cast to size_t below.
  if (bytes <= 0) return {};
  return {packet_.data(), static_cast<size_t>(bytes)};
}

}  // namespace kvo::audio
