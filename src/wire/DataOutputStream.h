#pragma once
// Write stream for local records; a thin wrapper over myWriter.
#include <cstdint>
#include <string_view>

#include "wire/Bytes.h"
#include "wire/myWriter.h"

namespace kvo {

class DataOutputStream {
 public:
  myWriter w;

  DataOutputStream() = default;
  explicit DataOutputStream(int len) : w(len) {}

  void writeByte(int value) { w.writeByte(value); }
  void writeShort(int value) { w.writeShort(value); }
  void writeUTF(std::string_view value) { w.writeUTF(value); }
  // Exactly the bytes written; no array when nothing was written.
  OptionalBytes toByteArray() const { return w.getData(); }
  void close() { w.Close(); }
};

}  // namespace kvo
