#pragma once
// CRC-32 (the IEEE polynomial of zip and PNG) guarding the header and each record of a
// session recording.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvo::record {

// crc32(b) == crc32Update(0, b); a running value is continued by passing it back in.
uint32_t crc32Update(uint32_t crc, std::span<const uint8_t> bytes);
inline uint32_t crc32(std::span<const uint8_t> bytes) { return crc32Update(0, bytes); }

}  // namespace kvo::record
