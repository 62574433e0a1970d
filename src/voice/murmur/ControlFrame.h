#pragma once
// Framing of the control channel: a 2-byte type and a 4-byte length, both big-endian, then
// the payload. Pure code over bytes, so it is tested and fuzzed without a connection.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo::murmur {

// Nothing the server legitimately sends comes near this; a longer frame ends the connection.
inline constexpr uint32_t kMaxControlPayload = 1u << 20;
inline constexpr size_t kControlHeaderSize = 6;

struct ControlFrame {
  uint16_t type = 0;
  std::vector<uint8_t> payload;
};

class ControlFrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> encodeControlFrame(uint16_t type, const uint8_t* payload, size_t size);
std::vector<uint8_t> encodeControlFrame(uint16_t type, const std::string& payload);

// Collects bytes as they arrive and hands out whole frames.
class ControlFrameDecoder {
 public:
  void feed(const uint8_t* data, size_t size);
  // The next whole frame, or nullopt until more bytes come. Raises ControlFrameError for a
  // length over kMaxControlPayload; the decoder is then unusable.
  std::optional<ControlFrame> next();
  size_t buffered() const { return buf_.size() - start_; }

 private:
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
};

}  // namespace kvo::murmur
