#pragma once
// Append cursor over a growing payload. Multi-byte values are big-endian; strings are a
// 16-bit byte count followed by the string's UTF-8 bytes (std::string is taken as UTF-8).
//
// Capacity: 2048 bytes by default. Before each write of n bytes, when posWrite + n would
// exceed lenght, the buffer grows to lenght + 1024 + n. There is no 64-bit write.
#include <cstdint>
#include <string_view>

#include "wire/Bytes.h"

namespace kvo {

class myWriter {
 public:
  static constexpr int DEFAULT_CAPACITY = 2048;

  ByteArray buffer;  // storage; the first posWrite bytes are payload
  int posWrite = 0;  // bytes written so far
  int lenght = 0;    // capacity of buffer

  myWriter() : myWriter(DEFAULT_CAPACITY) {}
  explicit myWriter(int len);

  void writeSByte(int8_t value);
  void writeByte(int8_t value) { writeSByte(value); }
  void writeByte(int value) { writeSByte(static_cast<int8_t>(value)); }  // low 8 bits
  void writeBoolean(bool value) { writeSByte(value ? 1 : 0); }
  void writeChar(char16_t value);  // a 0 byte, then the low 8 bits of the character
  void writeShort(int16_t value);
  void writeShort(int value) { writeShort(static_cast<int16_t>(value)); }  // low 16 bits
  void writeInt(int32_t value);
  // The count is the low 16 bits of the UTF-8 length: only strings of at most 32767 bytes
  // read back intact.
  void writeUTF(std::string_view value);
  void writeSByte(const ByteArray& data) { write(data); }
  void write(const ByteArray& data);
  // count bytes of data from offset; nothing when count < 1. A range outside data is a
  // StreamError.
  void write(const ByteArray& data, int offset, int count);

  // Exactly the bytes written; no array at all when nothing was written.
  OptionalBytes getData() const;
  void Close();

 private:
  void checkLenght(int n);
  void put(const int8_t* data, int count);
  void putBigEndian(uint32_t value, int count);
};

}  // namespace kvo
