/*
 * Writes and reads binary data with the high byte first and texts behind a signed 16-bit length.
 * Fixed-size reads and byte runs check what remains before the position moves, so a short input
 * throws FormatError instead of reading past the end.
 */
#include "world/formats/FormatBytes.h"

namespace kvo::formats {

void ByteSink::i16(int v) {
  u8(v >> 8);
  u8(v);
}

void ByteSink::i32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<int>(u >> shift));
}

void ByteSink::utf(std::string_view text) {
  // The length must fit a signed 16-bit prefix: 40000 would be read back as -25536 and rejected by
  // ByteSource::utf.
  if (text.size() > 32767) throw FormatError("text of " + std::to_string(text.size()) + " bytes is too long");
  i16(static_cast<int>(text.size()));
  out_.insert(out_.end(), text.begin(), text.end());
}

void ByteSource::fail(const std::string& why) const {
  throw FormatError(what_ + ": " + why + " at byte " + std::to_string(pos_));
}

void ByteSource::need(size_t n) const {
  if (remaining() < n)
    fail("truncated (" + std::to_string(n) + " bytes needed, " + std::to_string(remaining()) + " left)");
}

uint8_t ByteSource::u8() {
  need(1);
  return data_[pos_++];
}

int16_t ByteSource::i16() {
  need(2);
  const auto v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
  pos_ += 2;
  return static_cast<int16_t>(v);
}

int32_t ByteSource::i32() {
  need(4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | data_[pos_ + i];
  pos_ += 4;
  return static_cast<int32_t>(v);
}

std::string ByteSource::utf() {
  const int16_t length = i16();
  if (length < 0) fail("negative text length " + std::to_string(length));
  const auto raw = bytes(static_cast<size_t>(length));
  return std::string(raw.begin(), raw.end());
}

// The result is a view into the source's data, not a copy, so it must not outlive that buffer.
std::span<const uint8_t> ByteSource::bytes(size_t n) {
  need(n);
  auto out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

size_t ByteSource::count(int value, size_t minSize) {
  if (value < 0) fail("negative count " + std::to_string(value));
  const auto n = static_cast<size_t>(value);
  // Dividing avoids the overflow that n * minSize could hit. With 10 bytes left and minSize 4, a
  // count of 2 passes and 3 fails.
  if (minSize > 0 && n > remaining() / minSize)
    fail("count " + std::to_string(n) + " does not fit in " + std::to_string(remaining()) + " bytes");
  return n;
}

void ByteSource::expectEnd() const {
  if (remaining() != 0) fail(std::to_string(remaining()) + " unexpected trailing bytes");
}

}  // namespace kvo::formats
