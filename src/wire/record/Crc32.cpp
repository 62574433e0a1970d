/*
 * Computes CRC-32 one byte at a time through a table built at compile time.
 */
#include "wire/record/Crc32.h"

#include <array>

namespace kvo::record {
namespace {

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> TABLE = makeTable();

}  // namespace

uint32_t crc32Update(uint32_t crc, std::span<const uint8_t> bytes) {
  // Undoes the closing inversion of the previous call, so data fed in pieces gives the same result
  // as in one call.
  uint32_t c = ~crc;
  for (uint8_t b : bytes) c = TABLE[(c ^ b) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace kvo::record
