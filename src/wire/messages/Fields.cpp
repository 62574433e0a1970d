/*
 * Builds the wider fields from the stream classes' int, short and byte calls, and checks block
 * lengths and list counts before using them, so that a bad size ends in a StreamError.
 */
#include "wire/messages/Fields.h"

namespace kvo::messages {

// The high half goes first. Shifting the unsigned copy keeps the sign out of it: 4294967298 is
// sent as the ints 1 and 2, and -1 as two ints of -1.
void writeLong(myWriter& w, int64_t value) {
  const auto u = static_cast<uint64_t>(value);
  w.writeInt(static_cast<int32_t>(u >> 32));
  w.writeInt(static_cast<int32_t>(u & 0xFFFFFFFFu));
}

void writeLongStar(myWriter& w, int64_t value, LongWidth width) {
  if (width == LongWidth::Four)
    w.writeInt(static_cast<int32_t>(value));
  else
    writeLong(w, value);
}

int64_t readLongStar(myReader& r, LongWidth width) { return width == LongWidth::Four ? r.readInt() : r.readLong(); }

void writeBlock(myWriter& w, const ByteArray& bytes) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw StreamError("block too large");
  w.writeInt(static_cast<int32_t>(bytes.size()));
  w.write(bytes);
}

ByteArray readBlock(myReader& r) {
  const int32_t length = r.readInt();
  if (length < 0) throw StreamError("block length " + std::to_string(length) + " is negative");
  if (length < 2) return {};
  // Compared with the bytes left before the buffer is allocated, so a false length of two billion
  // costs an exception and not the memory.
  if (length > r.available())
    throw StreamError("block of " + std::to_string(length) + " bytes, only " + std::to_string(r.available()) +
                      " left");
  ByteArray data(static_cast<size_t>(length));
  r.read(data, 0, length);
  return data;
}

namespace {

// The limits are the largest values the readers take as a count: 128 entries in a signed byte
// would arrive as -128 and read as an empty list.
void checkFits(size_t n, size_t limit, const char* what) {
  if (n > limit)
    throw StreamError(std::string(what) + ": " + std::to_string(n) + " entries, at most " + std::to_string(limit) +
                      " fit the count");
}

}  // namespace

void writeByteCount(myWriter& w, size_t n, const char* what) {
  checkFits(n, 127, what);
  w.writeByte(static_cast<int>(n));
}

void writeUByteCount(myWriter& w, size_t n, const char* what) {
  checkFits(n, 255, what);
  w.writeByte(static_cast<int>(n));
}

void writeShortCount(myWriter& w, size_t n, const char* what) {
  checkFits(n, 32767, what);
  w.writeShort(static_cast<int>(n));
}

}  // namespace kvo::messages
