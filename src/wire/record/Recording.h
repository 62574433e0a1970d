#pragma once
// Session recordings (kovara --record): every message of a variant's game sessions with its
// time and direction, in a small binary file (layout: docs/formats.md, "Session
// recordings"). Pure code over bytes; the reader checks every size and checksum before it
// trusts a record and names the damaged record and its byte offset.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "wire/Bytes.h"

namespace kvo::record {

inline constexpr char MAGIC[6] = {'K', 'V', 'O', 'R', 'E', 'C'};
inline constexpr uint8_t FORMAT_VERSION = 1;
// Read options: "long*" fields travel as 4 bytes.
inline constexpr uint8_t READ_LONG_AS_INT = 0x01;
// Largest payload a record may carry: the largest frame the sessions accept.
inline constexpr uint32_t MAX_RECORD_PAYLOAD = 16777216;
// Largest file the reader loads.
inline constexpr uintmax_t MAX_RECORDING_FILE = uintmax_t{1} << 30;

enum class Event : uint8_t {
  ToServer = 0,        // a message the client sent
  ToClient = 1,        // a message the client received (the key message included)
  Opened = 2,          // the transport connected; the client sent the key request
  ClosedByClient = 3,  // the client ended the connection
  ClosedByServer = 4,  // the server or the network ended it
};

// One game session of one variant.
struct Channel {
  int tab = 1;          // 1 or 2
  bool second = false;  // the download session
  uint8_t code() const { return static_cast<uint8_t>((tab - 1) * 2 + (second ? 1 : 0)); }
  static std::optional<Channel> fromCode(uint8_t code);
  std::string name() const;  // "tab 1 main", "tab 2 second"
  bool operator==(const Channel&) const = default;
};

struct Header {
  std::string clientVersion;
  uint8_t readOptions = 0;   // at the start of the recording
  uint8_t variants = 0;      // bit 0: tab 1 recorded, bit 1: tab 2
  int64_t startedUnixMs = 0; // wall clock at the start, for the reader's information
};

struct Record {
  Event event = Event::ToServer;
  bool redacted = false;  // secrets in the payload were replaced by markers
  Channel channel;
  uint32_t timeMs = 0;    // game clock since the recording started
  int8_t command = 0;
  ByteArray payload;
  size_t offset = 0;      // where the record starts in its file (set by the reader)
};

class RecordingError : public std::runtime_error {
 public:
  RecordingError(size_t offset, const std::string& what);
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

std::vector<uint8_t> encodeHeader(const Header& header);
std::vector<uint8_t> encodeRecord(const Record& record);

// Reads a recording one record at a time, from bytes the caller keeps alive.
class RecordingReader {
 public:
  // RecordingError when the bytes are not a recording of this format or the header is
  // damaged.
  explicit RecordingReader(std::span<const uint8_t> bytes);
  const Header& header() const { return header_; }
  // The next record; nothing at the clean end. RecordingError at a damaged record.
  std::optional<Record> next();
  size_t offset() const { return pos_; }
  size_t count() const { return count_; }

 private:
  [[noreturn]] void fail(const std::string& what) const;

  std::span<const uint8_t> bytes_;
  Header header_;
  size_t pos_ = 0;
  size_t count_ = 0;
};

struct Recording {
  Header header;
  std::vector<Record> records;
};

// The whole recording; RecordingError at the first damage.
Recording parseRecording(std::span<const uint8_t> bytes);
// The bytes of a recording file; RecordingError (offset 0) when it cannot be read or is
// larger than MAX_RECORDING_FILE.
std::vector<uint8_t> readRecordingFile(const std::filesystem::path& file);

const char* eventName(Event event);

}  // namespace kvo::record
