/*
 * Reads big-endian numbers, texts and raw bytes from a payload it owns, moving one shared position
 * forward. Reads past the end throw StreamError, except readFully, which then does nothing.
 */
#include "wire/myReader.h"

#include <climits>

#include "platform/base/Text.h"

namespace kvo {

myReader::myReader(ByteArray data) : buffer(std::move(data)) {
  // Positions and lengths are ints, so a larger buffer could not be addressed.
  if (buffer.size() > static_cast<size_t>(INT_MAX)) throw StreamError("payload too large");
}

void myReader::failEof() {
  // Moving to the end makes later byte reads fail too, even if the caller catches this error.
  posRead = static_cast<int>(buffer.size());
  throw StreamError(" loi doc sbyte eof | con lai: " + std::to_string(available()) +
                    " | tong: " + std::to_string(buffer.size()));
}

int8_t myReader::readSByte() {
  if (posRead >= 0 && posRead < static_cast<int>(buffer.size())) return buffer[posRead++];
  failEof();
}

uint64_t myReader::takeBigEndian(int count) {
  // Checked for the whole number first, so a failure leaves the position unchanged, unlike
  // failEof.
  if (posRead < 0 || available() < count) throw StreamError("out of range");
  uint64_t value = 0;
  // The unsigned cast stops a byte such as 0xFF from spreading its sign over the higher bits. FF
  // FE gives 65534, which readShort returns as -2.
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(buffer[posRead++]);
  return value;
}

int16_t myReader::readShort() { return static_cast<int16_t>(takeBigEndian(2)); }

int myReader::readUnsignedShort() { return static_cast<int>(takeBigEndian(2)); }

int32_t myReader::readInt() { return static_cast<int32_t>(takeBigEndian(4)); }

int64_t myReader::readLong() { return static_cast<int64_t>(takeBigEndian(8)); }

std::string myReader::readUTF() {
  // Counts bytes, not characters, and being signed allows at most 32767.
  const int count = readShort();
  if (count < 0) throw StreamError("negative string length " + std::to_string(count));
  if (count > available()) failEof();
  const int8_t* start = buffer.data() + posRead;
  posRead += count;
  return utf8WithReplacement(start, static_cast<size_t>(count));
}

int myReader::read(ByteArray& data) {
  for (auto& b : data) b = readSByte();
  return static_cast<int>(data.size());
}

void myReader::read(ByteArray& data, int offset, int count) {
  if (count < 1) return;
  // Added as size_t because offset plus count could overflow an int.
  if (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > data.size())
    throw StreamError("read range outside the array");
  for (int i = 0; i < count; ++i) data[static_cast<size_t>(offset + i)] = readSByte();
}

void myReader::readFully(ByteArray& data) {
  // All or nothing: with too few bytes left, neither data nor the position changes.
  if (data.empty() || posRead < 0 || static_cast<size_t>(available()) < data.size()) return;
  for (auto& b : data) b = buffer[posRead++];
}

void myReader::Close() {
  buffer.clear();
  // clear alone keeps the capacity; this asks for the memory to be released.
  buffer.shrink_to_fit();
  posRead = 0;
  posMark = 0;
}

}  // namespace kvo
