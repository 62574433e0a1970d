/*
 * Appends bytes and big-endian numbers at posWrite into a buffer that is enlarged on demand. The
 * public writes all end in put or putBigEndian, and both call checkLenght before they touch the
 * buffer or posWrite. getData copies out the written part, and Close drops the storage.
 */
#include "wire/myWriter.h"

#include <climits>
#include <cstring>

namespace kvo {

myWriter::myWriter(int len) : lenght(len > 0 ? len : 0) {
  buffer.resize(static_cast<size_t>(lenght));
}

// The sums are taken in 64 bits so they cannot overflow int. With lenght 2048, posWrite 2046 and n
// 4, the new capacity is 2048 + 1024 + 4 = 3076.
void myWriter::checkLenght(int n) {
  if (static_cast<int64_t>(posWrite) + n <= lenght) return;
  const int64_t grown = static_cast<int64_t>(lenght) + 1024 + n;
  if (grown > INT_MAX) throw StreamError("payload too large");
  ByteArray larger(static_cast<size_t>(grown));
  if (lenght > 0) std::memcpy(larger.data(), buffer.data(), static_cast<size_t>(lenght));
  buffer = std::move(larger);
  lenght = static_cast<int>(grown);
}

void myWriter::put(const int8_t* data, int count) {
  checkLenght(count);
  if (count > 0) std::memcpy(buffer.data() + posWrite, data, static_cast<size_t>(count));
  posWrite += count;
}

void myWriter::putBigEndian(uint32_t value, int count) {
  checkLenght(count);
  // For count 2 the shifts are 8 and 0, so 0x0102 is stored as 01 02.
  for (int shift = (count - 1) * 8; shift >= 0; shift -= 8)
    buffer[static_cast<size_t>(posWrite++)] = static_cast<int8_t>((value >> shift) & 0xFF);
}

void myWriter::writeSByte(int8_t value) { put(&value, 1); }

void myWriter::writeChar(char16_t value) { putBigEndian(value & 0xFF, 2); }

void myWriter::writeShort(int16_t value) { putBigEndian(static_cast<uint16_t>(value), 2); }

void myWriter::writeInt(int32_t value) { putBigEndian(static_cast<uint32_t>(value), 4); }

void myWriter::writeUTF(std::string_view value) {
  if (value.size() > static_cast<size_t>(INT_MAX - 2)) throw StreamError("string too long");
  const int n = static_cast<int>(value.size());
  // The count and the bytes reserve room separately: a 2047-byte string in a fresh writer
  // grows it to 2048 + 1024 + 2047.
  putBigEndian(static_cast<uint16_t>(n), 2);
  put(reinterpret_cast<const int8_t*>(value.data()), n);
}

void myWriter::write(const ByteArray& data) {
  if (data.size() > static_cast<size_t>(INT_MAX)) throw StreamError("array too long");
  put(data.data(), static_cast<int>(data.size()));
}

void myWriter::write(const ByteArray& data, int offset, int count) {
  if (count < 1) return;
  // count is at least 1 here and offset is tested first, so neither cast can turn a negative into
  // a huge size.
  if (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > data.size())
    throw StreamError("write range outside the array");
  put(data.data() + offset, count);
}

OptionalBytes myWriter::getData() const {
  if (posWrite <= 0) return std::nullopt;
  return ByteArray(buffer.begin(), buffer.begin() + posWrite);
}

// A later write starts again from capacity 0 and grows the buffer to 1024 + n.
void myWriter::Close() {
  buffer.clear();
  buffer.shrink_to_fit();
  posWrite = 0;
  lenght = 0;
}

}  // namespace kvo
