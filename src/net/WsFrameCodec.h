#pragma once
// WebSocket (RFC 6455) frame encoding and decoding: pure functions over bytes, no I/O.
// A client sends masked frames and reads unmasked ones; a server does the opposite, so
// both the encoder and the decoder take the direction as a parameter.
//
// Client side:  EncodeWsFrame(out, WsOpcode::Binary, payload, &maskKey)
//               DecodeWsFrame(bytes, WsDecodeRules{})              // mask forbidden
// Server side:  EncodeWsFrame(out, WsOpcode::Binary, payload, nullptr)
//               DecodeWsFrame(bytes, WsDecodeRules{.mask = WsMask::Required, .strict = true})
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/NetError.h"

namespace kvo {

// A frame that breaks the rules; the connection it came on cannot go on.
class WsFrameError : public NetError {
 public:
  explicit WsFrameError(const std::string& message) : NetError(message) {}
};

namespace WsOpcode {
constexpr uint8_t Continuation = 0;
constexpr uint8_t Text = 1;
constexpr uint8_t Binary = 2;
constexpr uint8_t Close = 8;
constexpr uint8_t Ping = 9;
constexpr uint8_t Pong = 10;
}  // namespace WsOpcode

// Largest incoming frame payload accepted.
constexpr uint64_t KHUNG_TOI_DA = 33554432;

using WsMaskKey = std::array<uint8_t, 4>;

enum class WsMask { Forbidden, Required };

struct WsDecodeRules {
  WsMask mask = WsMask::Forbidden;
  uint64_t maxLength = KHUNG_TOI_DA;
  // Also refuse reserved bits, reserved opcodes and fragmented or oversized control
  // frames. Off for the client, which ignores them.
  bool strict = false;
};

struct WsFrameHeader {
  bool fin = true;
  uint8_t rsv = 0;  // the three extension bits, in bits 2..0
  uint8_t opcode = 0;
  bool masked = false;
  WsMaskKey maskKey{};
  uint64_t length = 0;
  size_t headerSize = 0;
};

// Size of the header for a payload of length bytes.
size_t WsHeaderSize(uint64_t length, bool masked);

// Appends one final frame; masks the payload with *maskKey when given.
void EncodeWsFrame(std::vector<uint8_t>& out, uint8_t opcode, std::span<const uint8_t> payload,
                   const WsMaskKey* maskKey);

// Header length implied by the second header byte (2, 4, 6, 8, 10 or 14).
size_t WsHeaderSizeFrom(uint8_t b1);

// Parses a header at the start of data: nullopt when more bytes are needed. Raises
// WsFrameError when the header breaks the rules; the length is checked before anything is
// allocated for the payload.
std::optional<WsFrameHeader> DecodeWsHeader(std::span<const uint8_t> data, const WsDecodeRules& rules);

// XORs data with the key, byte i with key[(offset + i) % 4].
void ApplyWsMask(std::span<uint8_t> data, const WsMaskKey& key, uint64_t offset = 0);

struct WsFrame {
  WsFrameHeader header;
  std::vector<uint8_t> payload;  // unmasked
  size_t consumed = 0;           // header + payload bytes taken from the input
};

// Decodes one whole frame at the start of data: nullopt when it is not complete yet.
std::optional<WsFrame> DecodeWsFrame(std::span<const uint8_t> data, const WsDecodeRules& rules);

}  // namespace kvo
