#pragma once
// The one audio format of voice: 48 kHz mono float samples in 20 ms frames, both ways.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kvo::audio {

inline constexpr int kSampleRate = 48000;
inline constexpr int kFrameMs = 20;
inline constexpr int kFrameSamples = kSampleRate / 1000 * kFrameMs;  // 960
inline constexpr size_t kFrameSize = kFrameSamples;

// The voice server allows each client bandwidth=72000 bit/s. Fifty packets a second carry
// about 30 kbit/s of headers in the worst case (voice header, control framing, TLS record,
// TCP/IP), so the codec gets 40 kbit/s: clear wideband speech with room to spare.
inline constexpr int kOpusBitrate = 40000;

// Largest Opus packet accepted from the network: a 20 ms frame at our bitrate is about
// 100 bytes, and a whole voice packet of the server is at most 1020 bytes.
inline constexpr size_t kMaxOpusPacketBytes = 1000;

using Frame = std::array<float, kFrameSamples>;

// One Opus packet with its sequence number (one per 20 ms frame).
struct EncodedFrame {
  uint64_t sequence = 0;
  uint16_t size = 0;
  std::array<uint8_t, kMaxOpusPacketBytes> bytes{};
};

}  // namespace kvo::audio
