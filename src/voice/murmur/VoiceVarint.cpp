/*
 * Writes and reads signed integers, shorter for values near zero. Values from -4 to -1 fit in a
 * single byte, and lower ones are a 0xF8 byte followed by their magnitude in a non-negative form.
 * appendVarint picks the shortest form, and readVarint tells from the first byte which one it has.
 */
#include "voice/murmur/VoiceVarint.h"

namespace kvo::murmur {

namespace {

void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t bigEndian(const uint8_t* data, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v = v << 8 | data[i];
  return v;
}

// Needs at least one byte, which readVarint checks before calling. Forms longer than necessary are
// accepted: 0x80 0x05 reads as 5.
std::optional<VarintRead> readPositive(const uint8_t* data, size_t size) {
  const uint8_t b = data[0];
  auto take = [&](uint64_t high, size_t extra) -> std::optional<VarintRead> {
    if (size < 1 + extra) return std::nullopt;
    // Shifting a 64-bit value by 64 would be undefined, hence the separate zero.
    const uint64_t top = extra < 8 ? high << (8 * extra) : 0;  // the 8-byte form has no prefix bits
    return VarintRead{static_cast<int64_t>(top | bigEndian(data + 1, extra)), 1 + extra};
  };
  if ((b & 0x80) == 0) return VarintRead{b, 1};
  if ((b & 0xC0) == 0x80) return take(b & 0x3F, 1);
  if ((b & 0xE0) == 0xC0) return take(b & 0x1F, 2);
  if ((b & 0xF0) == 0xE0) return take(b & 0x0F, 3);
  if ((b & 0xFC) == 0xF0) return take(0, 4);
  if ((b & 0xFC) == 0xF4) return take(0, 8);
  return std::nullopt;  // a negative form: handled by the caller
}

void appendNonNegative(std::vector<uint8_t>& out, uint64_t v) {
  if (v < 0x80) {
    out.push_back(static_cast<uint8_t>(v));
  } else if (v < 0x4000) {
    // The limit on v keeps the prefix bits free: 300 is 0x12C, so this byte is 0x80 | 1 = 0x81 and
    // 0x2C follows. Reading masks the prefix off and rebuilds 1 << 8 | 0x2C.
    out.push_back(static_cast<uint8_t>(0x80 | v >> 8));
    appendBigEndian(out, v, 1);
  } else if (v < 0x200000) {
    out.push_back(static_cast<uint8_t>(0xC0 | v >> 16));
    appendBigEndian(out, v, 2);
  } else if (v < 0x10000000) {
    out.push_back(static_cast<uint8_t>(0xE0 | v >> 24));
    appendBigEndian(out, v, 3);
  } else if (v <= 0xFFFFFFFFu) {
    out.push_back(0xF0);
    appendBigEndian(out, v, 4);
  } else {
    out.push_back(0xF4);
    appendBigEndian(out, v, 8);
  }
}

}  // namespace

void appendVarint(std::vector<uint8_t>& out, int64_t value) {
  if (value >= 0) {
    appendNonNegative(out, static_cast<uint64_t>(value));
  } else if (value >= -4) {
    // ~value maps -1 to 0 and -4 to 3, giving 0xFC and 0xFF.
    out.push_back(static_cast<uint8_t>(0xFC | (~value & 0x03)));
  } else {
    out.push_back(0xF8);
    // Negated as unsigned, so INT64_MIN's magnitude fits too.
    appendNonNegative(out, 0 - static_cast<uint64_t>(value));
  }
}

std::optional<VarintRead> readVarint(const uint8_t* data, size_t size) {
  if (size == 0) return std::nullopt;
  const uint8_t b = data[0];
  if ((b & 0xFC) == 0xFC) return VarintRead{~static_cast<int64_t>(b & 0x03), 1};
  if ((b & 0xFC) == 0xF8) {
    auto inner = size > 1 ? readPositive(data + 1, size - 1) : std::nullopt;
    // readPositive refuses both negative prefixes, so 0xF8 0xF8 ends here, as does a lone 0xF8.
    if (!inner) return std::nullopt;
    return VarintRead{static_cast<int64_t>(0 - static_cast<uint64_t>(inner->value)), inner->size + 1};
  }
  return readPositive(data, size);
}

}  // namespace kvo::murmur
