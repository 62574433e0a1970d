#pragma once
// The resource download (-74): the first byte of every payload, both ways, is the action.
// The server announces its resource version (0); the client asks how many files there are
// (1), then for the files (2); the server sends each file (2) and music track (4), then its
// version again (3), which the client confirms (3).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

namespace resource {
inline constexpr int8_t VERSION = 0;  // to the client: version (int)
inline constexpr int8_t COUNT = 1;    // to the client: file count (short); to the server: empty
inline constexpr int8_t FILES = 2;    // to the client: one ResourceFile; to the server: the list asked for
inline constexpr int8_t END = 3;      // to the client: version (int); to the server: empty (confirmed)
inline constexpr int8_t MUSIC = 4;    // to the client: one MusicFile
}  // namespace resource

// To the server: the action; for FILES the indexes of the files wanted (short count, shorts),
// none meaning every file.
struct ResourceRequest {
  // More than any server's list needs; a longer request is refused whole.
  static constexpr size_t MAX_INDEXES = 512;
  int8_t action = 0;
  std::vector<int16_t> indexes;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ResourceRequest&) const = default;
};

// After the action byte FILES: path (text, parts split at "/"), size (int), that many bytes.
struct ResourceFile {
  std::string path;
  ByteArray bytes;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ResourceFile&) const = default;
};

// After the action byte MUSIC: track name (text), block (empty: no data).
struct MusicFile {
  std::string name;
  ByteArray bytes;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MusicFile&) const = default;
};

}  // namespace kvo::messages
