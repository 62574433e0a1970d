/*
 * Turns payloads into WebSocket frames and received bytes back into frames, keeping no state
 * between calls. Encoding appends header, mask key and payload to the caller's buffer and masks
 * the appended copy in place. Decoding sizes the header from its second byte, parses it, applies
 * the caller's rules and only then looks at the payload. Input that stops short gives nullopt, so
 * the caller can retry with more bytes, while a broken rule raises WsFrameError.
 */
#include "net/WsFrameCodec.h"

#include <cstring>

namespace kvo {

namespace {

// Also raised for a wrong mask bit, so the number in the message can be a length well within the
// limit.
[[noreturn]] void invalidLength(uint64_t length) {
  throw WsFrameError("khung WebSocket không hợp lệ: doDai=" + std::to_string(length));
}

void checkStrict(const WsFrameHeader& h) {
  if (h.rsv != 0) throw WsFrameError("khung WebSocket không hợp lệ: bit mở rộng khác 0");
  const bool control = (h.opcode & 0x08) != 0;
  // Accepts 0 to 2 and 8 to 10; 3 to 7 and 11 to 15 are refused.
  const bool known = h.opcode <= WsOpcode::Binary || (h.opcode >= WsOpcode::Close && h.opcode <= WsOpcode::Pong);
  if (!known) throw WsFrameError("khung WebSocket không hợp lệ: opcode=" + std::to_string(h.opcode));
  if (control && (!h.fin || h.length > 125)) {
    throw WsFrameError("khung WebSocket không hợp lệ: khung điều khiển bị chia hoặc quá dài");
  }
}

}  // namespace

size_t WsHeaderSize(uint64_t length, bool masked) {
  const size_t base = length < 126 ? 2 : length < 65536 ? 4 : 10;
  return base + (masked ? 4 : 0);
}

void EncodeWsFrame(std::vector<uint8_t>& out, uint8_t opcode, std::span<const uint8_t> payload,
                   const WsMaskKey* maskKey) {
  const uint64_t n = payload.size();
  const uint8_t maskBit = maskKey ? 0x80 : 0x00;
  // The largest header: 2 fixed bytes, 8 of extended length and 4 of mask key.
  uint8_t header[14];
  uint8_t* p = header;
  *p++ = static_cast<uint8_t>(0x80 | (opcode & 0x0F));
  // Lengths go out high byte first: 300 (0x012C) becomes 126, 0x01, 0x2C, with the mask bit added
  // to the 126.
  if (n < 126) {
    *p++ = static_cast<uint8_t>(maskBit | n);
  } else if (n < 65536) {
    *p++ = static_cast<uint8_t>(maskBit | 126);
    *p++ = static_cast<uint8_t>(n >> 8);
    *p++ = static_cast<uint8_t>(n);
  } else {
    *p++ = static_cast<uint8_t>(maskBit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) *p++ = static_cast<uint8_t>(n >> shift);
  }
  if (maskKey) {
    std::memcpy(p, maskKey->data(), 4);
    p += 4;
  }
  // Appending (rather than resizing and overwriting) writes every byte once before masking.
  out.reserve(out.size() + static_cast<size_t>(p - header) + payload.size());
  out.insert(out.end(), header, p);
  const size_t body = out.size();
  out.insert(out.end(), payload.begin(), payload.end());
  // Only the copy in out is masked; the caller's payload stays as it was.
  if (maskKey) ApplyWsMask(std::span<uint8_t>(out.data() + body, payload.size()), *maskKey);
}

size_t WsHeaderSizeFrom(uint8_t b1) {
  const uint8_t len7 = b1 & 0x7F;
  // For example 0xFE has the mask bit and len7 126, so the header takes 4 + 4 = 8 bytes.
  const size_t base = len7 < 126 ? 2 : len7 == 126 ? 4 : 10;
  return base + ((b1 & 0x80) ? 4 : 0);
}

std::optional<WsFrameHeader> DecodeWsHeader(std::span<const uint8_t> data, const WsDecodeRules& rules) {
  if (data.size() < 2) return std::nullopt;
  const size_t need = WsHeaderSizeFrom(data[1]);
  if (data.size() < need) return std::nullopt;
  WsFrameHeader h;
  h.fin = (data[0] & 0x80) != 0;
  h.rsv = static_cast<uint8_t>((data[0] >> 4) & 0x07);
  h.opcode = data[0] & 0x0F;
  h.masked = (data[1] & 0x80) != 0;
  const uint8_t len7 = data[1] & 0x7F;
  size_t pos = 2;
  if (len7 < 126) {
    h.length = len7;
  } else {
    const int bytes = len7 == 126 ? 2 : 8;
    for (int i = 0; i < bytes; ++i) h.length = (h.length << 8) | data[pos++];
  }
  if (h.masked) {
    std::memcpy(h.maskKey.data(), data.data() + pos, 4);
    pos += 4;
  }
  h.headerSize = pos;
  // Works both ways: Forbidden refuses a masked frame, Required an unmasked one.
  const bool maskWrong = h.masked != (rules.mask == WsMask::Required);
  if (maskWrong || h.length > rules.maxLength) invalidLength(h.length);
  if (rules.strict) checkStrict(h);
  return h;
}

void ApplyWsMask(std::span<uint8_t> data, const WsMaskKey& key, uint64_t offset) {
  const size_t n = data.size();
  uint8_t* p = data.data();
  // The key repeated over a 32-byte block, rotated to the starting offset: the block loop
  // below compiles to a few vector XORs.
  constexpr size_t BLOCK = 32;
  uint8_t pattern[BLOCK];
  for (size_t k = 0; k < BLOCK; ++k) pattern[k] = key[(offset + k) % 4];
  size_t i = 0;
  for (; i + BLOCK <= n; i += BLOCK) {
    for (size_t k = 0; k < BLOCK; ++k) p[i + k] ^= pattern[k];
  }
  // i is a multiple of 32 here, so the pattern stays in step: with n = 70, bytes 64 to 69 use
  // pattern[0] to pattern[5].
  for (; i < n; ++i) p[i] ^= pattern[i % BLOCK];
}

std::optional<WsFrame> DecodeWsFrame(std::span<const uint8_t> data, const WsDecodeRules& rules) {
  const std::optional<WsFrameHeader> h = DecodeWsHeader(data, rules);
  if (!h) return std::nullopt;
  // The subtraction cannot wrap, since a decoded header means data holds at least headerSize
  // bytes; adding the length to headerSize instead could overflow for a huge length.
  if (data.size() - h->headerSize < h->length) return std::nullopt;
  WsFrame frame;
  frame.header = *h;
  const size_t n = static_cast<size_t>(h->length);
  frame.payload.assign(data.begin() + static_cast<ptrdiff_t>(h->headerSize),
                       data.begin() + static_cast<ptrdiff_t>(h->headerSize + n));
  if (h->masked) ApplyWsMask(frame.payload, h->maskKey);
  frame.consumed = h->headerSize + n;
  return frame;
}

}  // namespace kvo
