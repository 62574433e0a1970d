/*
 * Turns Opus packets of one participant into fixed-size frames, refusing those of another
 * duration. Decoding and concealment share one codec state, so calls must follow the order of the
 * stream.
 */
#include "voice/audio/VoiceDecoder.h"

#include <opus.h>

#include <stdexcept>
#include <string>

namespace kvo::audio {

VoiceDecoder::VoiceDecoder() {
  int error = OPUS_OK;
  decoder_ = opus_decoder_create(kSampleRate, 1, &error);
  if (error != OPUS_OK || decoder_ == nullptr) {
    throw std::runtime_error(std::string("opus decoder: ") + opus_strerror(error));
  }
}

VoiceDecoder::~VoiceDecoder() { opus_decoder_destroy(decoder_); }

VoiceDecoder::Result VoiceDecoder::decode(std::span<const uint8_t> packet, Frame& out) {
  out.fill(0.0f);
  if (packet.empty() || packet.size() > kMaxOpusPacketBytes) return Result::Undecodable;
  const auto size = static_cast<opus_int32>(packet.size());
  // Reads the duration from the packet's header, so a 40 ms packet (1920 samples) is refused
  // before it can alter the codec state.
  const int samples = opus_packet_get_nb_samples(packet.data(), size, kSampleRate);
  if (samples < 0) return Result::Undecodable;
  if (samples != kFrameSamples) return Result::WrongDuration;
  const int decoded = opus_decode_float(decoder_, packet.data(), size, out.data(), kFrameSamples, 0);
  if (decoded != kFrameSamples) {
    out.fill(0.0f);
    return Result::Undecodable;
  }
  return Result::Ok;
}

void VoiceDecoder::conceal(Frame& out) {
  // A null packet asks Opus to extrapolate a lost frame from its state.
  if (opus_decode_float(decoder_, nullptr, 0, out.data(), kFrameSamples, 0) != kFrameSamples) {
    out.fill(0.0f);
  }
}

void VoiceDecoder::reset() { opus_decoder_ctl(decoder_, OPUS_RESET_STATE); }

}  // namespace kvo::audio
