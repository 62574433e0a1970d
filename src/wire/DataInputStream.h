#pragma once
// Read stream over bytes of a local record or of a packaged resource (tile maps, fonts,
// tables); a thin wrapper over myReader.
//
// Packaged resources are named like "/mymap/12" and resolved under the resources dir
// (the engine's resourcesDir()). A name with a ".." part, a NUL or a backslash is refused, so a
// name never reaches outside that dir. Resources above MAX_RESOURCE_BYTES are refused.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "wire/Bytes.h"
#include "wire/myReader.h"

namespace kvo {

class DataInputStream {
 public:
  static constexpr std::uintmax_t MAX_RESOURCE_BYTES = 64u << 20;

  myReader r;

  explicit DataInputStream(ByteArray data) : r(std::move(data)) {}
  // Loads a packaged resource; StreamError naming it when it is missing or unreadable.
  DataInputStream(const std::filesystem::path& resourcesDir, std::string_view filename);

  // The same loads, yielding no stream instead of failing.
  static std::optional<DataInputStream> getResourceAsStream(
      const std::filesystem::path& resourcesDir, std::string_view filename);

  // File a resource name maps to, or none for a name that would leave the dir.
  static std::optional<std::filesystem::path> resourcePath(
      const std::filesystem::path& resourcesDir, std::string_view filename);

  int read() { return r.readUnsignedByte(); }  // next byte as 0..255
  int16_t readShort() { return r.readShort(); }
  std::string readUTF() { return r.readUTF(); }
  int8_t readByte() { return r.readByte(); }
  int readUnsignedByte() { return r.readUnsignedByte(); }
  int read(ByteArray& data) { return r.read(data); }
  int available() const { return r.available(); }
  void close() { r.Close(); }
};

}  // namespace kvo
