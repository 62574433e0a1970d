#pragma once
// Read cursor over a fixed payload. Multi-byte values are big-endian; strings are a signed
// 16-bit byte count followed by that many bytes of UTF-8.
//
// Errors are StreamError (Bytes.h):
//  - one byte past the end (readSByte and everything built on it: readByte,
//    readUnsignedByte, the boolean reads, readUTF, read): " loi doc sbyte eof | con lai: 0
//    | tong: <length>", with posRead clamped to the buffer length;
//  - a multi-byte number past the end: "out of range", position unchanged;
//  - a negative string length.
// A string count larger than what remains fails like reading past the end, without
// allocating for the count.
#include <cstdint>
#include <string>

#include "wire/Bytes.h"

namespace kvo {

class myReader {
 public:
  ByteArray buffer;  // the whole payload; never grown
  int posRead = 0;   // index of the next byte
  int posMark = 0;   // position saved by mark()

  myReader() = default;
  explicit myReader(ByteArray data);

  int8_t readSByte();
  int8_t readByte() { return readSByte(); }
  int readUnsignedByte() { return static_cast<uint8_t>(readSByte()); }
  // True only when the byte taken as signed is above 0: 0x80..0xFF read as false.
  bool readBool() { return readSByte() > 0; }
  bool readBoolean() { return readBool(); }
  int16_t readShort();
  int readUnsignedShort();
  int32_t readInt();
  int64_t readLong();  // always 8 bytes; Message::readLong follows the server's switch
  std::string readUTF();
  std::string readStringUTF() { return readUTF(); }

  // Fills the whole array byte by byte; returns its length.
  int read(ByteArray& data);
  // Stores count bytes into data from offset; nothing when count < 1. A range outside
  // data is a StreamError.
  void read(ByteArray& data, int offset, int count);
  // Fills data only when it is not empty and that many bytes remain; otherwise changes
  // nothing and consumes nothing.
  void readFully(ByteArray& data);

  int available() const { return static_cast<int>(buffer.size()) - posRead; }
  void mark(int /*readlimit*/) { posMark = posRead; }
  void reset() { posRead = posMark; }
  void Close();

 private:
  // Big-endian value of the next `count` bytes; StreamError when fewer remain.
  uint64_t takeBigEndian(int count);
  [[noreturn]] void failEof();
};

}  // namespace kvo
