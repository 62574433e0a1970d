// The recording format: what is written reads back the same, and every kind of damage is
// refused at the record it hits, with that record's byte offset.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/record/Crc32.h"
#include "wire/record/Recording.h"

namespace kvo::record {
namespace {

// The start time is larger than 32 bits can hold, so a header that narrowed it would fail the
// read-back test.
Header sampleHeader() { return Header{"0.1.0", READ_LONG_AS_INT, 3, 1700000000123}; }

// Leaves `offset` at its default, because a record learns its offset only when it is parsed.
Record makeRecord(Event event, Channel channel, uint32_t time, int8_t command, ByteArray payload,
                  bool redacted = false) {
  Record r;
  r.event = event;
  r.channel = channel;
  r.timeMs = time;
  r.command = command;
  r.payload = std::move(payload);
  r.redacted = redacted;
  return r;
}

// Order and content matter, since other tests address these records by index. The 70000-byte
// payload needs more than a 16-bit length, the time 4000000000 is beyond a signed 32-bit value,
// two payloads are empty, and times never decrease. The third record is the small one that most of
// the field damage is aimed at.
std::vector<Record> sampleRecords() {
  return {
      makeRecord(Event::Opened, {1, false}, 0, -27, {0}),
      makeRecord(Event::ToClient, {1, false}, 12, -27, {2, 5, 9, 0, 0, 0, 0, 0, 0, 0}),
      makeRecord(Event::ToServer, {1, false}, 40, -29, {0, 0, 1, 'a'}, true),
      makeRecord(Event::ToClient, {1, true}, 41, -87, ByteArray(70000, 7)),
      makeRecord(Event::ToServer, {2, true}, 42, 44, {}),
      makeRecord(Event::ClosedByServer, {2, false}, 4000000000u, 0, {}),
  };
}

// Records follow the header directly, with no separator, count or trailer, so offsets are plain
// sums of encoded sizes.
std::vector<uint8_t> fileOf(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes = encodeHeader(sampleHeader());
  for (const Record& r : records) {
    const auto encoded = encodeRecord(r);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// Offset of record i (0-based) in fileOf(sampleRecords()).
size_t offsetOf(size_t i) {
  size_t at = encodeHeader(sampleHeader()).size();
  const auto records = sampleRecords();
  // Sums the header and the records before i: `offsetOf(0)` is the header's size, and
  // `offsetOf(2)` adds records 0 and 1. It holds only while `fileOf` joins the same records in the
  // same order.
  for (size_t k = 0; k < i; ++k) at += encodeRecord(records[k]).size();
  return at;
}

// Rewrites the checksum of the record at `at` (after patching its fields on purpose).
void resealRecord(std::vector<uint8_t>& bytes, size_t at, size_t size) {
  // The checksum covers the whole record except its own last four bytes, so `size` has to include
  // them.
  const uint32_t crc = crc32(std::span(bytes).subspan(at, size - 4));
  // Stored big-endian: i = 0 writes bits 31 to 24, i = 3 writes bits 7 to 0.
  for (int i = 0; i < 4; ++i) bytes[at + size - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// Returns an empty text when the bytes parse, and sets `offset` only on a refusal. An exception of
// another type passes through and fails the test.
std::string errorOf(const std::vector<uint8_t>& bytes, size_t* offset = nullptr) {
  try {
    parseRecording(bytes);
  } catch (const RecordingError& e) {
    if (offset) *offset = e.offset();
    return e.what();
  }
  return "";
}

TEST(RecordingFormat, RecordsReadBackAsWritten) {
  const auto records = sampleRecords();
  const Recording read = parseRecording(fileOf(records));
  EXPECT_EQ(read.header.clientVersion, "0.1.0");
  EXPECT_EQ(read.header.readOptions, READ_LONG_AS_INT);
  EXPECT_EQ(read.header.variants, 3);
  EXPECT_EQ(read.header.startedUnixMs, 1700000000123);
  // Must be an ASSERT: the loop below indexes both lists with the same i.
  ASSERT_EQ(read.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const Record& r = read.records[i];
    EXPECT_EQ(r.event, records[i].event);
    EXPECT_EQ(r.channel, records[i].channel);
    EXPECT_EQ(r.timeMs, records[i].timeMs);
    EXPECT_EQ(r.command, records[i].command);
    EXPECT_EQ(r.payload, records[i].payload);
    EXPECT_EQ(r.redacted, records[i].redacted);
    EXPECT_EQ(r.offset, offsetOf(i));
  }
}

TEST(RecordingFormat, AHeaderAloneIsAnEmptyRecording) {
  EXPECT_TRUE(parseRecording(encodeHeader(sampleHeader())).records.empty());
}

TEST(RecordingFormat, CrcIsTheZipOne) {
  const std::string text = "123456789";
  // The nine digits are the customary check input for CRC-32, so this one value pins the
  // polynomial, bit order, starting value and final inversion together.
  EXPECT_EQ(crc32(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), 0xCBF43926u);
}

// Each case damages a fresh copy of a good file and names the record that must be blamed. The
// event and session cases recompute the checksum, because otherwise the mismatch would be reported
// before the bad value. The time and payload flips leave it stale on purpose. The huge length
// turns 4 into 0x7F000004 and must be refused for the length itself, since no checksum can be
// found at such a distance.
TEST(RecordingFormat, DamageIsRefusedAtTheRecordItHits) {
  const std::vector<uint8_t> good = fileOf(sampleRecords());
  // The names count from one, as the messages do, while `offsetOf` counts from zero: `third` is
  // `offsetOf(2)` and is reported as record 3.
  const size_t third = offsetOf(2), fourth = offsetOf(3), last = offsetOf(5);
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t offset;
    std::string message;
  } cases[] = {
      {"cut inside a record's fields", [&](auto& b) { b.resize(third + 5); }, third,
       "record 3 at byte " + std::to_string(third) + ": cut short (5 bytes left)"},
      {"cut inside a payload", [&](auto& b) { b.resize(fourth + 100); }, fourth, "record 4 at byte " + std::to_string(fourth) + ": cut short"},
      {"cut inside the checksum", [&](auto& b) { b.pop_back(); }, last, "record 6 at byte " + std::to_string(last) + ": cut short"},
      {"a payload byte flipped", [&](auto& b) { b[fourth + 11 + 500] ^= 0x10; }, fourth, "record 4 at byte " + std::to_string(fourth) + ": damaged (checksum mismatch)"},
      {"a time byte flipped", [&](auto& b) { b[third + 3] ^= 1; }, third, "checksum mismatch"},
      {"a huge length", [&](auto& b) { b[third + 7] = 0x7F; }, third, "payload length"},
      {"an unknown event", [&](auto& b) { b[third] = 9; resealRecord(b, third, fourth - third); }, third, "unknown event 9"},
      {"an unknown session", [&](auto& b) { b[third + 1] = 4; resealRecord(b, third, fourth - third); }, third, "unknown session 4"},
      {"not a recording", [&](auto& b) { b[0] = 'X'; }, 0, "not a kovara session recording"},
      {"another format version", [&](auto& b) { b[6] = 2; }, 6, "recording format 2; this kovara reads format 1"},
      {"a header byte flipped", [&](auto& b) { b[12] ^= 1; }, 0, "recording header damaged"},
      {"cut inside the header", [&](auto& b) { b.resize(10); }, 7, "recording header cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // No case expects 12345, so it shows up if parsing succeeds and the offset is never set.
    size_t offset = 12345;
    const std::string message = errorOf(bytes, &offset);
    // Looks for a part of the message, so a case may give only the telling words. An empty
    // message, meaning nothing was refused, fails here.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(RecordingFormat, TheReaderYieldsTheRecordsBeforeTheDamage) {
  std::vector<uint8_t> bytes = fileOf(sampleRecords());
  // Keeps four whole records and three bytes of the fifth.
  bytes.resize(offsetOf(4) + 3);
  RecordingReader reader(bytes);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(reader.next().has_value());
  // The cut must throw and not look like a normal end of the file.
  EXPECT_THROW(reader.next(), RecordingError);
}

TEST(RecordingFormat, ChannelCodes) {
  // The codes run from 0 to 3. The dereference relies on `fromCode` giving a value for each of
  // them, and 4 is the first one refused.
  for (uint8_t code = 0; code < 4; ++code) EXPECT_EQ(Channel::fromCode(code)->code(), code);
  EXPECT_FALSE(Channel::fromCode(4).has_value());
  EXPECT_EQ(Channel::fromCode(3)->name(), "tab 2 second");
  EXPECT_EQ(Channel::fromCode(0)->name(), "tab 1 main");
}

}  // namespace
}  // namespace kvo::record
