#pragma once
// Field helpers shared by the message structs: the 8-byte long (myWriter has no 64-bit
// write), the "long*" whose width the connection decides, blocks, list counts and the
// payload of one struct.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/Bytes.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::messages {

// Width of the "long*" fields on a connection: 8 bytes, or 4 while the server sends longs
// as ints. Both sides of one connection must agree.
enum class LongWidth : uint8_t { Eight, Four };

inline LongWidth longWidth(bool longAsInt) { return longAsInt ? LongWidth::Four : LongWidth::Eight; }

// 8 bytes big-endian.
void writeLong(myWriter& w, int64_t value);
// A "long*": 4 bytes (the low 32 bits, read back sign-extended) or 8.
void writeLongStar(myWriter& w, int64_t value, LongWidth width);
int64_t readLongStar(myReader& r, LongWidth width);

// A block: int length, then the bytes. A length of 0 or 1 carries no bytes and reads as
// empty; a negative length or one beyond the payload is a StreamError.
void writeBlock(myWriter& w, const ByteArray& bytes);
ByteArray readBlock(myReader& r);

// List counts. The writers refuse a list longer than the count can say (StreamError), so an
// encoder never sends a count that disagrees with what follows. Readers take a negative
// signed count as an empty list and never reserve for a count: a list grows only with the
// entries that were really read.
void writeByteCount(myWriter& w, size_t n, const char* what);   // 0 to 127
void writeUByteCount(myWriter& w, size_t n, const char* what);  // 0 to 255
void writeShortCount(myWriter& w, size_t n, const char* what);  // 0 to 32767

// The payload of a struct with write(myWriter&, args...) const.
template <typename T, typename... Args>
ByteArray encode(const T& message, Args&&... args) {
  myWriter w;
  message.write(w, args...);
  return w.getData().value_or(ByteArray{});
}

// A container command's payload: the sub-command byte, then the struct.
template <typename T, typename... Args>
ByteArray encodeSub(int8_t sub, const T& message, Args&&... args) {
  myWriter w;
  w.writeByte(sub);
  message.write(w, args...);
  return w.getData().value_or(ByteArray{});
}

// Reads a struct with read(myReader&, args...) from a whole payload and refuses bytes left
// over (for tests and tools; the client tolerates a longer payload).
template <typename T, typename... Args>
T decodeWhole(const ByteArray& payload, Args&&... args) {
  myReader r(payload);
  T message;
  message.read(r, args...);
  if (r.available() != 0) throw StreamError(std::to_string(r.available()) + " bytes left after the message");
  return message;
}

}  // namespace kvo::messages
