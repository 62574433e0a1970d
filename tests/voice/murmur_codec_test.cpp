// The voice server's byte formats: varints, control frames, voice packets, server addresses.
#include <gtest/gtest.h>

#include "voice/murmur/ControlFrame.h"
#include "voice/murmur/VoicePacket.h"
#include "voice/murmur/VoiceServerUrl.h"
#include "voice/murmur/VoiceVarint.h"

namespace kvo::murmur {
namespace {

using Bytes = std::vector<uint8_t>;

// The rows sit on both sides of each length boundary: 0x7F is the last value in one byte and 0x80
// the first in two, 0x3FFF the last in two and 0x4000 the first in three. The lead byte's high
// bits give the length, so 0x3FFF (14 one bits) becomes 0xBF 0xFF. -1 to -4 fit in one byte, 0xFC
// to 0xFF; lower values are 0xF8 followed by the varint of the magnitude, so -300 is 0xF8 and then
// 300 as 0x81 0x2C. INT64_MIN has a magnitude of 2^63, which int64_t cannot hold, so it has to be
// handled as unsigned.
TEST(VoiceVarint, EncodesEachLengthClassAndReadsItBack) {
  struct Case {
    int64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x80, 0x80}},
      {0x3FFF, {0xBF, 0xFF}},
      {0x4000, {0xC0, 0x40, 0x00}},
      {0x1FFFFF, {0xDF, 0xFF, 0xFF}},
      {0x200000, {0xE0, 0x20, 0x00, 0x00}},
      {0x0FFFFFFF, {0xEF, 0xFF, 0xFF, 0xFF}},
      {0x10000000, {0xF0, 0x10, 0x00, 0x00, 0x00}},
      {0xFFFFFFFF, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x100000000, {0xF4, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {-1, {0xFC}},
      {-4, {0xFF}},
      {-5, {0xF8, 0x05}},
      {-300, {0xF8, 0x81, 0x2C}},
      {INT64_MIN, {0xF8, 0xF4, 0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bytes out;
    appendVarint(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    const auto read = readVarint(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(read) << c.value;
    EXPECT_EQ(read->value, c.value);
    EXPECT_EQ(read->size, c.bytes.size());
  }
}

// Each cut row promises more bytes than it has: 0x80 needs one more, 0xF4 eight more. After 0xF8
// the inner varint must be non-negative, so a second 0xF8 or a 0xFC there is refused, which also
// bounds the recursion.
TEST(VoiceVarint, CutOrNestedNegativeFormsAreRefused) {
  const Bytes cases[] = {{}, {0x80}, {0xC0, 0x01}, {0xE0, 0, 0}, {0xF0, 1, 2, 3}, {0xF4, 1, 2, 3, 4, 5, 6, 7}, {0xF8},
                         {0xF8, 0xF8, 0x05}, {0xF8, 0xFC}};
  for (const auto& bytes : cases) EXPECT_FALSE(readVarint(bytes.data(), bytes.size())) << bytes.size();
}

TEST(ControlFrame, FramesSurviveAnySplitOfTheStream) {
  Bytes stream;
  // The second frame has no payload, so it is complete with its header alone; the third needs two
  // length bytes, as 300 is 0x012C.
  for (auto& f : {encodeControlFrame(3, std::string("\x08\x2A", 2)), encodeControlFrame(0x0109, std::string()),
                  encodeControlFrame(9, std::string(300, 'x'))}) {
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // Pins the header on the wire, two bytes of type and four of length, both big-endian. The round
  // trip below would also pass if encoder and decoder shared a wrong order.
  EXPECT_EQ((Bytes{0x00, 0x03, 0, 0, 0, 2, 0x08, 0x2A}), Bytes(stream.begin(), stream.begin() + 8));
  // The stream is 8 + 6 + 306 = 320 bytes, and both ends are tried, so one feed may be empty. A
  // split at 3 cuts the first header; a split at 14 lets two frames out before the second feed.
  for (size_t split = 0; split <= stream.size(); ++split) {
    ControlFrameDecoder decoder;
    std::vector<ControlFrame> got;
    decoder.feed(stream.data(), split);
    while (auto f = decoder.next()) got.push_back(*f);
    decoder.feed(stream.data() + split, stream.size() - split);
    while (auto f = decoder.next()) got.push_back(*f);
    ASSERT_EQ(got.size(), 3u) << split;
    EXPECT_EQ(got[0].type, 3);
    EXPECT_EQ(got[1].type, 0x0109);
    EXPECT_TRUE(got[1].payload.empty());
    EXPECT_EQ(got[2].payload.size(), 300u);
    EXPECT_EQ(decoder.buffered(), 0u);
  }
}

TEST(ControlFrame, LengthOverTheCapEndsTheStream) {
  ControlFrameDecoder decoder;
  const uint32_t tooLong = kMaxControlPayload + 1;
  // Only the header is fed: the length must be refused before any payload arrives, or a peer could
  // make the decoder buffer without limit.
  const Bytes header{0, 7, uint8_t(tooLong >> 24), uint8_t(tooLong >> 16), uint8_t(tooLong >> 8), uint8_t(tooLong)};
  decoder.feed(header.data(), header.size());
  EXPECT_THROW(decoder.next(), ControlFrameError);
  // A frame exactly at the cap is fine while its bytes are still coming.
  ControlFrameDecoder atCap;
  // The two low length bytes are written as 0, so this names the cap exactly only while
  // kMaxControlPayload is a multiple of 65536.
  const Bytes ok{0, 7, uint8_t(kMaxControlPayload >> 24), uint8_t(kMaxControlPayload >> 16), 0, 0};
  atCap.feed(ok.data(), ok.size());
  EXPECT_FALSE(atCap.next());
}

TEST(VoicePacket, ClientPacketLayout) {
  // The last flag is 0x2000 on top of the data length: 0x2000 | 2 = 0x2002, which as a two-byte
  // varint is 0xA0 0x02.
  const auto packet = encodeClientVoice({kTargetNormal, 300, {0xAA, 0xBB}, true});
  ASSERT_TRUE(packet);
  // header (Opus, target 0), sequence 300, Opus header 2 | last flag, data
  EXPECT_EQ(*packet, (Bytes{0x80, 0x81, 0x2C, 0xA0, 0x02, 0xAA, 0xBB}));
  const auto loop = encodeClientVoice({kTargetLoopback, 1, {0x01}, false});
  ASSERT_TRUE(loop);
  // The top three bits hold the packet type (4 for Opus) and the low five the target: 0x80 | 31 =
  // 0x9F.
  EXPECT_EQ((*loop)[0], 0x9F);
  EXPECT_FALSE(encodeClientVoice({0, 0, Bytes(1100, 0), false}));  // over one packet
}

TEST(VoicePacket, ServerPacketsDecodeOrAreSkipped) {
  const Bytes opus(40, 0x5A);
  const auto good = encodeServerVoice({77, 0, 9, opus, true});
  ASSERT_TRUE(good);
  const auto voice = decodeServerVoice(good->data(), good->size());
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->session, 77u);
  EXPECT_EQ(voice->sequence, 9u);
  EXPECT_TRUE(voice->last);
  EXPECT_EQ(voice->opus, opus);

  // The length in the Opus header marks where the audio ends, so the twelve bytes of position
  // after it must not make the packet invalid.
  Bytes withPosition = *good;
  for (int i = 0; i < 12; ++i) withPosition.push_back(0);
  EXPECT_TRUE(decodeServerVoice(withPosition.data(), withPosition.size()));

  // In the "negative session" row 0xFC is a valid varint, -1, so the sign has to be checked after
  // reading. In the last row each pair 0x80 0x80 reads as 128, so its session, sequence and length
  // all parse and the size limit is what the row is about.
  struct Case {
    const char* what;
    Bytes bytes;
  } skipped[] = {
      {"empty", {}},
      {"ping type", {0x20, 0x05}},
      {"other codec", {0x00, 0x01, 0x01, 0x01, 0xAA}},
      {"cut in the varints", {0x80, 0x05}},
      {"data shorter than its length", {0x80, 0x05, 0x01, 0x10, 0xAA}},
      {"negative session", {0x80, 0xFC, 0x01, 0x01, 0xAA}},
      {"over 1020 bytes", Bytes(1021, 0x80)},
  };
  for (const auto& c : skipped) EXPECT_FALSE(decodeServerVoice(c.bytes.data(), c.bytes.size())) << c.what;
}

// Different spellings must give equal addresses: brackets and a trailing slash are dropped, and a
// pin in capitals or with colons becomes 64 lowercase digits.
TEST(VoiceServerUrl, AcceptedForms) {
  const std::string pin(64, 'a');
  struct Case {
    std::string text;
    VoiceServerAddress address;
  } cases[] = {
      {"voice+tls://127.0.0.1:64738", {"127.0.0.1", 64738, ""}},
      {"voice+tls://voice.example:1/", {"voice.example", 1, ""}},
      {"voice+tls://[::1]:5000#sha256=" + pin, {"::1", 5000, pin}},
      {"voice+tls://localhost:9#sha256=" + std::string(64, 'A'), {"localhost", 9, pin}},
      {"voice+tls://h:9#sha256=AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA",
       {"h", 9, pin}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto got = parseVoiceServerUrl(c.text, &error);
    ASSERT_TRUE(got) << c.text << ": " << error;
    EXPECT_EQ(*got, c.address) << c.text;
    // Formatting may pick another spelling than the input, so addresses are compared, not texts.
    EXPECT_EQ(parseVoiceServerUrl(formatVoiceServerUrl(*got)), *got);
  }
}

// Ports 0 and 65536 lie just outside the range 1 to 65535, and 12a shows that the whole port text
// must be digits.
TEST(VoiceServerUrl, RefusedForms) {
  const char* cases[] = {
      "",
      "tls://127.0.0.1:1",
      "voice+tls://127.0.0.1",
      "voice+tls://127.0.0.1:0",
      "voice+tls://127.0.0.1:65536",
      "voice+tls://127.0.0.1:12a",
      "voice+tls://:5",
      "voice+tls://bad host:5",
      "voice+tls://[::1:5",
      "voice+tls://127.0.0.1:5#sha256=abc",
      "voice+tls://127.0.0.1:5#sha1=" "0000000000000000000000000000000000000000",
      "voice+tls://127.0.0.1:5#sha256=" "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
  };
  for (const char* text : cases) {
    // A fresh string for each row, so a reason left by an earlier row cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(parseVoiceServerUrl(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Refused for the length of its host, and called without an error string, which callers may
  // leave out.
  EXPECT_FALSE(parseVoiceServerUrl("voice+tls://" + std::string(600, 'a') + ":1"));
}

}  // namespace
}  // namespace kvo::murmur
