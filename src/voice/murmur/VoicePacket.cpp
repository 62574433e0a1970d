/*
 * Builds and reads Opus voice packets: a header byte, varints, then the frame. The client form
 * carries the sequence number, and the server form puts the speaker's session before it. Both
 * encoders end in finish(), which adds the length and the frame; the decoder reads the server form
 * and yields nullopt for input it does not accept.
 */
#include "voice/murmur/VoicePacket.h"

#include "voice/murmur/VoiceVarint.h"

namespace kvo::murmur {

namespace {

std::optional<std::vector<uint8_t>> finish(std::vector<uint8_t> out, const std::vector<uint8_t>& opus, bool last) {
  // The length must stay below the flag bit that shares its varint. A last frame of 100 bytes is
  // written as 100 | 0x2000 = 8292.
  if (opus.size() > kOpusLengthMask) return std::nullopt;
  appendVarint(out, static_cast<int64_t>(opus.size() | (last ? kOpusLastFlag : 0)));
  out.insert(out.end(), opus.begin(), opus.end());
  if (out.size() > kMaxVoicePacket) return std::nullopt;
  return out;
}

// Type 4 fills the top bits as 0x80, so target 31 gives 0x9F. Higher target bits are cut off.
uint8_t header(uint8_t target) { return static_cast<uint8_t>(kVoiceTypeOpus << 5 | (target & 0x1F)); }

}  // namespace

std::optional<std::vector<uint8_t>> encodeClientVoice(const OutgoingVoice& voice) {
  std::vector<uint8_t> out{header(voice.target)};
  appendVarint(out, static_cast<int64_t>(voice.sequence));
  return finish(std::move(out), voice.opus, voice.last);
}

std::optional<std::vector<uint8_t>> encodeServerVoice(const IncomingVoice& voice) {
  std::vector<uint8_t> out{header(voice.target)};
  appendVarint(out, voice.session);
  appendVarint(out, static_cast<int64_t>(voice.sequence));
  return finish(std::move(out), voice.opus, voice.last);
}

std::optional<IncomingVoice> decodeServerVoice(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxVoicePacket) return std::nullopt;
  if (data[0] >> 5 != kVoiceTypeOpus) return std::nullopt;
  IncomingVoice voice;
  voice.target = data[0] & 0x1F;
  size_t at = 1;
  // Moves on only after a successful read; the three results are checked together below.
  auto next = [&]() -> std::optional<int64_t> {
    auto v = readVarint(data + at, size - at);
    if (!v) return std::nullopt;
    at += v->size;
    return v->value;
  };
  const auto session = next();
  const auto sequence = next();
  const auto opusHeader = next();
  if (!session || !sequence || !opusHeader) return std::nullopt;
  // Varints decode to signed values, so negatives are refused before the casts to unsigned.
  if (*session < 0 || *session > 0xFFFFFFFF || *sequence < 0 || *opusHeader < 0) return std::nullopt;
  const auto length = static_cast<size_t>(*opusHeader & kOpusLengthMask);
  if (length > size - at) return std::nullopt;
  voice.session = static_cast<uint32_t>(*session);
  voice.sequence = static_cast<uint64_t>(*sequence);
  voice.last = (*opusHeader & kOpusLastFlag) != 0;
  voice.opus.assign(data + at, data + at + length);
  return voice;  // a trailing position, if any, is not used
}

}  // namespace kvo::murmur
