#pragma once
// Small helpers for building message payloads on the server side.
#include <cstdint>
#include <span>

#include "wire/Bytes.h"
#include "wire/myWriter.h"

namespace kvo::server {

// 8 bytes big-endian (the client's "long").
void writeLong(myWriter& w, int64_t value);
// A "long*" field: 4 bytes when the client reads longs as ints, else 8.
void writeLongStar(myWriter& w, int64_t value, bool longAsInt);
// Raw bytes of another format.
void writeBytes(myWriter& w, std::span<const uint8_t> bytes);
// A block: int length, then the bytes.
void writeBlock(myWriter& w, std::span<const uint8_t> bytes);
// The bytes written (empty for an empty writer).
ByteArray payloadOf(const myWriter& w);

}  // namespace kvo::server
