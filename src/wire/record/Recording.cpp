/*
 * Encodes the header and records of a session recording to bytes and reads them back, each guarded
 * by a CRC-32 over the bytes before it. RecordingReader checks the header in its constructor, then
 * next() walks the records, with pos_ marking the start of the next one and count_ the records
 * returned so far. parseRecording drives it to the end, and readRecordingFile supplies the bytes.
 * The encoders and the reader repeat the same field order and offsets, so a layout change must be
 * made on both sides.
 */
#include "wire/record/Recording.h"

#include <cstring>
#include <fstream>

#include "wire/record/Crc32.h"

namespace kvo::record {
namespace {

// magic (6), format version (1), header body length (2)
constexpr size_t HEADER_PREFIX = 9;
// event (1), channel (1), time (4), command (1), payload length (4)
constexpr size_t RECORD_PREFIX = 11;
constexpr size_t CRC_SIZE = 4;
constexpr uint8_t REDACTED_BIT = 0x80;

void putBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint64_t getBigEndian(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
  return value;
}

// The checksum is computed before its own 4 bytes are appended, so it covers out from the given
// index to its end at the time of the call.
void putCrc(std::vector<uint8_t>& out, size_t from) {
  putBigEndian(out, crc32(std::span(out).subspan(from)), 4);
}

bool crcMatches(std::span<const uint8_t> covered, const uint8_t* stored) {
  return crc32(covered) == getBigEndian(stored, 4);
}

// Works because the event values run from 0 to ClosedByServer without a gap; an event added after
// it must also raise this bound.
bool knownEvent(uint8_t value) { return value <= static_cast<uint8_t>(Event::ClosedByServer); }

// Fields of the header body; a newer writer may append fields, which are skipped.
Header parseHeaderBody(std::span<const uint8_t> body, size_t bodyOffset) {
  size_t pos = 0;
  auto need = [&](size_t n, const char* field) {
    // pos advances only past bytes that need() has confirmed, so it never exceeds body.size() and
    // the subtraction cannot wrap.
    if (body.size() - pos < n) {
      throw RecordingError(bodyOffset + pos, std::string("recording header: the ") + field + " is cut short");
    }
  };
  Header header;
  need(2, "client version");
  const size_t versionLength = getBigEndian(body.data() + pos, 2);
  pos += 2;
  need(versionLength, "client version");
  header.clientVersion.assign(reinterpret_cast<const char*>(body.data() + pos), versionLength);
  pos += versionLength;
  need(10, "read options, variants and start time");
  header.readOptions = body[pos];
  header.variants = body[pos + 1];
  header.startedUnixMs = static_cast<int64_t>(getBigEndian(body.data() + pos + 2, 8));
  return header;
}

}  // namespace

// Inverse of Channel::code(): code 3 gives tab 3 / 2 + 1 = 2 with second set, and code 0 gives the
// main session of tab 1.
std::optional<Channel> Channel::fromCode(uint8_t code) {
  if (code > 3) return std::nullopt;
  return Channel{code / 2 + 1, (code & 1) != 0};
}

std::string Channel::name() const {
  return "tab " + std::to_string(tab) + (second ? " second" : " main");
}

const char* eventName(Event event) {
  switch (event) {
    case Event::ToServer: return "to server";
    case Event::ToClient: return "to client";
    case Event::Opened: return "connected";
    case Event::ClosedByClient: return "closed by the client";
    case Event::ClosedByServer: return "closed by the server";
  }
  // Reached only for a value outside the enum, such as one made by a cast.
  return "?";
}

RecordingError::RecordingError(size_t offset, const std::string& what)
    : std::runtime_error(what), offset_(offset) {}

std::vector<uint8_t> encodeHeader(const Header& header) {
  std::vector<uint8_t> body;
  // With the version held to 255 bytes, the body is at most 2 + 255 + 10 = 267 bytes, which fits
  // its 2-byte length field.
  const std::string version = header.clientVersion.substr(0, 255);
  putBigEndian(body, version.size(), 2);
  body.insert(body.end(), version.begin(), version.end());
  body.push_back(header.readOptions);
  body.push_back(header.variants);
  putBigEndian(body, static_cast<uint64_t>(header.startedUnixMs), 8);

  std::vector<uint8_t> out(MAGIC, MAGIC + sizeof MAGIC);
  out.push_back(FORMAT_VERSION);
  putBigEndian(out, body.size(), 2);
  out.insert(out.end(), body.begin(), body.end());
  putCrc(out, 0);
  return out;
}

std::vector<uint8_t> encodeRecord(const Record& record) {
  // next() refuses payloads over the same limit, so a longer record could not be read back.
  if (record.payload.size() > MAX_RECORD_PAYLOAD) {
    throw std::length_error("a record payload of " + std::to_string(record.payload.size()) + " bytes is too long");
  }
  std::vector<uint8_t> out;
  out.reserve(RECORD_PREFIX + record.payload.size() + CRC_SIZE);
  // The event and the redacted flag share one byte: a redacted ToClient is stored as 0x81.
  out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(record.event) | (record.redacted ? REDACTED_BIT : 0)));
  out.push_back(record.channel.code());
  putBigEndian(out, record.timeMs, 4);
  out.push_back(static_cast<uint8_t>(record.command));
  putBigEndian(out, record.payload.size(), 4);
  for (int8_t b : record.payload) out.push_back(static_cast<uint8_t>(b));
  putCrc(out, 0);
  return out;
}

RecordingReader::RecordingReader(std::span<const uint8_t> bytes) : bytes_(bytes) {
  if (bytes.size() < sizeof MAGIC || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
    throw RecordingError(0, "not a kovara session recording");
  }
  if (bytes.size() < HEADER_PREFIX) throw RecordingError(sizeof MAGIC, "recording header cut short");
  // Tested before the checksum, so a recording in another format is reported as such and not as
  // damaged.
  if (bytes[6] != FORMAT_VERSION) {
    throw RecordingError(6, "recording format " + std::to_string(bytes[6]) + "; this kovara reads format " +
                                std::to_string(FORMAT_VERSION));
  }
  const size_t bodyLength = getBigEndian(bytes.data() + 7, 2);
  // The size is known to be at least HEADER_PREFIX here, so the subtraction cannot wrap.
  if (bytes.size() - HEADER_PREFIX < bodyLength + CRC_SIZE) throw RecordingError(7, "recording header cut short");
  const size_t end = HEADER_PREFIX + bodyLength;
  if (!crcMatches(bytes.first(end), bytes.data() + end)) {
    throw RecordingError(0, "recording header damaged (checksum mismatch)");
  }
  header_ = parseHeaderBody(bytes.subspan(HEADER_PREFIX, bodyLength), HEADER_PREFIX);
  pos_ = end + CRC_SIZE;
}

void RecordingReader::fail(const std::string& what) const {
  // count_ + 1 numbers the records from 1, and pos_ still points at the failing record because
  // next() moves it only on success.
  throw RecordingError(pos_, "record " + std::to_string(count_ + 1) + " at byte " + std::to_string(pos_) + ": " + what);
}

std::optional<Record> RecordingReader::next() {
  const size_t left = bytes_.size() - pos_;
  if (left == 0) return std::nullopt;
  const uint8_t* at = bytes_.data() + pos_;
  if (left < RECORD_PREFIX) fail("cut short (" + std::to_string(left) + " bytes left)");
  // The length must be bounded before the checksum is verified, because it decides where the
  // checksum lies. A 5-byte payload makes total 11 + 5 + 4 = 20.
  const uint32_t length = static_cast<uint32_t>(getBigEndian(at + 7, 4));
  if (length > MAX_RECORD_PAYLOAD) fail("payload length " + std::to_string(length) + " is over the limit");
  const size_t total = RECORD_PREFIX + length + CRC_SIZE;
  if (left < total) fail("cut short (" + std::to_string(left) + " of " + std::to_string(total) + " bytes)");
  if (!crcMatches(bytes_.subspan(pos_, total - CRC_SIZE), at + total - CRC_SIZE)) {
    fail("damaged (checksum mismatch)");
  }
  const uint8_t kind = at[0];
  if (!knownEvent(kind & ~REDACTED_BIT)) fail("unknown event " + std::to_string(kind & ~REDACTED_BIT));
  const auto channel = Channel::fromCode(at[1]);
  if (!channel) fail("unknown session " + std::to_string(at[1]));

  Record record;
  record.event = static_cast<Event>(kind & ~REDACTED_BIT);
  record.redacted = (kind & REDACTED_BIT) != 0;
  record.channel = *channel;
  record.timeMs = static_cast<uint32_t>(getBigEndian(at + 2, 4));
  record.command = static_cast<int8_t>(at[6]);
  record.payload.assign(reinterpret_cast<const int8_t*>(at + RECORD_PREFIX),
                        reinterpret_cast<const int8_t*>(at + RECORD_PREFIX + length));
  record.offset = pos_;
  // Moved only once all the checks have passed; after a throw, another call stops at the same
  // record again.
  pos_ += total;
  ++count_;
  return record;
}

Recording parseRecording(std::span<const uint8_t> bytes) {
  RecordingReader reader(bytes);
  Recording recording{reader.header(), {}};
  while (auto record = reader.next()) recording.records.push_back(std::move(*record));
  return recording;
}

std::vector<uint8_t> readRecordingFile(const std::filesystem::path& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw RecordingError(0, "cannot read " + file.string() + ": " + ec.message());
  if (size > MAX_RECORDING_FILE) throw RecordingError(0, file.string() + " is larger than 1 GiB");
  std::ifstream in(file, std::ios::binary);
  // The size taken above fixes how much is read: a file that shrinks meanwhile fails the read, and
  // bytes added later are left out. An empty file yields no bytes, which RecordingReader then
  // rejects for lack of the magic.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw RecordingError(0, "cannot read " + file.string());
  }
  return bytes;
}

}  // namespace kvo::record
