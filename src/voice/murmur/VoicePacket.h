#pragma once
// Voice packets of the voice server, as carried in the control channel's UDPTunnel message:
// a header byte (type in the top 3 bits, target in the low 5), varints, one Opus frame.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvo::murmur {

inline constexpr uint8_t kVoiceTypeOpus = 4;
inline constexpr uint8_t kVoiceTypePing = 1;
inline constexpr uint8_t kTargetNormal = 0;
inline constexpr uint8_t kTargetLoopback = 31;
inline constexpr size_t kMaxVoicePacket = 1020;
inline constexpr uint32_t kOpusLengthMask = 0x1FFF;
inline constexpr uint32_t kOpusLastFlag = 0x2000;

struct OutgoingVoice {
  uint8_t target = kTargetNormal;
  uint64_t sequence = 0;
  std::vector<uint8_t> opus;
  bool last = false;  // the last frame of a transmission
};

struct IncomingVoice {
  uint32_t session = 0;
  uint8_t target = 0;
  uint64_t sequence = 0;
  std::vector<uint8_t> opus;
  bool last = false;
};

// Client-to-server packet; nullopt when the frame does not fit one packet.
std::optional<std::vector<uint8_t>> encodeClientVoice(const OutgoingVoice& voice);
// Server-to-client packet (used by tests and by the in-memory stand-in of the server).
std::optional<std::vector<uint8_t>> encodeServerVoice(const IncomingVoice& voice);
// nullopt for anything but a well-formed Opus packet (ping packets, other codecs, cut or
// oversized packets): such packets are skipped.
std::optional<IncomingVoice> decodeServerVoice(const uint8_t* data, size_t size);

}  // namespace kvo::murmur
