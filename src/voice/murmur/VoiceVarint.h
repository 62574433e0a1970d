#pragma once
// The voice server's own variable-length integer of its voice packets (not protobuf's): the
// prefix bits of the first byte tell the length, the value follows big-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvo::murmur {

struct VarintRead {
  int64_t value = 0;
  size_t size = 0;  // bytes consumed
};

void appendVarint(std::vector<uint8_t>& out, int64_t value);
// Reads one varint at data; nullopt when the bytes end inside it or a negative prefix is
// nested.
std::optional<VarintRead> readVarint(const uint8_t* data, size_t size);

}  // namespace kvo::murmur
