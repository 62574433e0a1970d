/*
 * Writes and reads length-prefixed control frames. The decoder appends incoming bytes to one
 * buffer and advances an offset past each frame it returns, so a chunk may hold part of a frame or
 * several; callers feed once, then call next until it returns nothing.
 */
#include "voice/murmur/ControlFrame.h"

namespace kvo::murmur {

std::vector<uint8_t> encodeControlFrame(uint16_t type, const uint8_t* payload, size_t size) {
  if (size > kMaxControlPayload) throw ControlFrameError("control payload too long");
  std::vector<uint8_t> out;
  out.reserve(kControlHeaderSize + size);
  out.push_back(static_cast<uint8_t>(type >> 8));
  out.push_back(static_cast<uint8_t>(type));
  // The length goes out high byte first: 300 becomes 0, 0, 1, 44.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
  out.insert(out.end(), payload, payload + size);
  return out;
}

std::vector<uint8_t> encodeControlFrame(uint16_t type, const std::string& payload) {
  return encodeControlFrame(type, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

void ControlFrameDecoder::feed(const uint8_t* data, size_t size) {
  // Drop what was consumed before growing, so a long session keeps a small buffer.
  if (start_ > 0 && start_ >= buf_.size() / 2) {
    // Waiting until about half is consumed keeps the copying small: with 100 bytes held, 40
    // consumed stay put, while 60 consumed cost a move of 40.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buf_.insert(buf_.end(), data, data + size);
}

std::optional<ControlFrame> ControlFrameDecoder::next() {
  if (buffered() < kControlHeaderSize) return std::nullopt;
  const uint8_t* h = buf_.data() + start_;
  const uint16_t type = static_cast<uint16_t>(h[0] << 8 | h[1]);
  const uint32_t length = uint32_t{h[2]} << 24 | uint32_t{h[3]} << 16 | uint32_t{h[4]} << 8 | uint32_t{h[5]};
  // Checked before waiting for the payload, so an oversized length is refused from the header
  // alone instead of growing the buffer.
  if (length > kMaxControlPayload) {
    throw ControlFrameError("control frame of " + std::to_string(length) + " bytes is over the limit");
  }
  // Nothing is consumed yet, so the next call reads the same header again.
  if (buffered() < kControlHeaderSize + length) return std::nullopt;
  ControlFrame frame;
  frame.type = type;
  frame.payload.assign(h + kControlHeaderSize, h + kControlHeaderSize + length);
  start_ += kControlHeaderSize + length;
  return frame;
}

}  // namespace kvo::murmur
