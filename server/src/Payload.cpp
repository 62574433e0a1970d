/*
 * Appends integers and byte runs to a myWriter and extracts the finished payload, with
 * writeLongStar and writeBlock built on the simpler helpers.
 */
#include "Payload.h"

namespace kvo::server {

void writeLong(myWriter& w, int64_t value) {
  const auto u = static_cast<uint64_t>(value);
  w.writeInt(static_cast<int32_t>(u >> 32));
  w.writeInt(static_cast<int32_t>(u & 0xFFFFFFFFu));
}

void writeLongStar(myWriter& w, int64_t value, bool longAsInt) {
  // The short form keeps only the low 32 bits, so larger values lose their upper half.
  if (longAsInt)
    w.writeInt(static_cast<int32_t>(value));
  else
    writeLong(w, value);
}

void writeBytes(myWriter& w, std::span<const uint8_t> bytes) {
  ByteArray data(bytes.begin(), bytes.end());
  w.write(data);
}

void writeBlock(myWriter& w, std::span<const uint8_t> bytes) {
  w.writeInt(static_cast<int32_t>(bytes.size()));
  writeBytes(w, bytes);
}

ByteArray payloadOf(const myWriter& w) { return w.getData().value_or(ByteArray{}); }

}  // namespace kvo::server
