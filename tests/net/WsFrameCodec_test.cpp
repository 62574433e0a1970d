/*
 * Checks the encoding and decoding of WebSocket frames down to single bytes. EncodeWsFrame writes
 * a header, an optional mask key and the payload; DecodeWsHeader and DecodeWsFrame read them back
 * under options for masking and strictness. Input that stops too early yields an empty result so
 * the caller can wait for more, while a broken rule throws WsFrameError. Sizes cluster around 125,
 * 126, 65535 and 65536, where the length field changes its form.
 */
#include "net/WsFrameCodec.h"

#include <gtest/gtest.h>

namespace kvo {
namespace {

const WsMaskKey kKey{0x11, 0x22, 0x33, 0x44};

// The step of 7 runs through all 256 byte values before repeating, so a payload shifted by a few
// bytes, or masked with the wrong key byte, does not match by chance.
std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(WsFrameCodec, MaskedClientHeaderForEachLengthClass) {
  // 0x82 is a final binary frame. The second byte holds the mask bit 0x80 plus the length, so 125
  // gives 0xFD. The codes 126 and 127 announce a length in the next two or eight bytes, highest
  // byte first: 126 becomes FE 00 7E.
  const struct {
    size_t length;
    std::vector<uint8_t> header;
  } cases[] = {
      {0, {0x82, 0x80}},
      {125, {0x82, 0xFD}},
      {126, {0x82, 0xFE, 0x00, 0x7E}},
      {65535, {0x82, 0xFE, 0xFF, 0xFF}},
      {65536, {0x82, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> payload = pattern(c.length);
    std::vector<uint8_t> out;
    EncodeWsFrame(out, WsOpcode::Binary, payload, &kKey);
    ASSERT_EQ(out.size(), c.header.size() + 4 + c.length) << c.length;
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(c.header.size())), c.header);
    EXPECT_EQ(WsHeaderSize(c.length, true), c.header.size() + 4);
    const size_t body = c.header.size() + 4;
    EXPECT_TRUE(std::equal(kKey.begin(), kKey.end(), out.begin() + static_cast<long>(c.header.size())));
    for (size_t i = 0; i < c.length; ++i) {
      // The key index counts from the start of the payload, not of the frame.
      ASSERT_EQ(out[body + i], payload[i] ^ kKey[i % 4]) << c.length << " at " << i;
    }
  }
}

TEST(WsFrameCodec, EveryEncodedFrameDecodesBackInBothDirections) {
  for (size_t length : {0u, 1u, 7u, 125u, 126u, 1000u, 65535u, 65536u, 70001u}) {
    const std::vector<uint8_t> payload = pattern(length);
    std::vector<uint8_t> clientFrame;
    EncodeWsFrame(clientFrame, WsOpcode::Binary, payload, &kKey);
    const auto fromClient = DecodeWsFrame(clientFrame, {.mask = WsMask::Required, .strict = true});
    ASSERT_TRUE(fromClient) << length;
    EXPECT_EQ(fromClient->payload, payload);
    EXPECT_EQ(fromClient->consumed, clientFrame.size());

    std::vector<uint8_t> serverFrame;
    // Pings this long pass only because the decoding below uses the default options. Strict rules
    // refuse a control frame above 125 bytes.
    EncodeWsFrame(serverFrame, WsOpcode::Ping, payload, nullptr);
    const auto fromServer = DecodeWsFrame(serverFrame, {});
    ASSERT_TRUE(fromServer) << length;
    EXPECT_EQ(fromServer->header.opcode, WsOpcode::Ping);
    EXPECT_FALSE(fromServer->header.masked);
    EXPECT_EQ(fromServer->payload, payload);
  }
}

TEST(WsFrameCodec, IncompleteInputAsksForMore) {
  std::vector<uint8_t> frame;
  EncodeWsFrame(frame, WsOpcode::Binary, pattern(300), nullptr);
  // The header takes four bytes here, as 300 needs the two-byte length. The cuts fall before it,
  // inside it, right after it and one byte short of the full frame.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, frame.size() - 1}) {
    EXPECT_FALSE(DecodeWsFrame(std::span(frame.data(), cut), {})) << cut;
  }
  EXPECT_TRUE(DecodeWsHeader(std::span(frame.data(), 4), {}));
}

TEST(WsFrameCodec, LengthAndMaskRulesGiveTheLengthMessage) {
  // Headers alone are enough for a refusal, so a bad length is caught before any payload arrives.
  // In the first row 0x85 is the mask bit plus length 5.
  const struct {
    std::vector<uint8_t> header;
    WsMask rule;
    const char* message;
  } cases[] = {
      // masked frame to a client
      {{0x82, 0x85, 1, 2, 3, 4}, WsMask::Forbidden, "khung WebSocket không hợp lệ: doDai=5"},
      // unmasked frame to a server
      {{0x82, 0x05}, WsMask::Required, "khung WebSocket không hợp lệ: doDai=5"},
      // one more than the cap
      {{0x82, 0x7F, 0, 0, 0, 0, 0x02, 0, 0, 0x01}, WsMask::Forbidden, "khung WebSocket không hợp lệ: doDai=33554433"},
      // 2^64 - 1: must never turn into an allocation
      {{0x82, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, WsMask::Forbidden,
       "khung WebSocket không hợp lệ: doDai=18446744073709551615"},
  };
  for (const auto& c : cases) {
    try {
      DecodeWsHeader(c.header, {.mask = c.rule});
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const WsFrameError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // 0x02000000 is 33554432, exactly the cap, and is accepted. The refused row above is one higher.
  const std::vector<uint8_t> atCap{0x82, 0x7F, 0, 0, 0, 0, 0x02, 0, 0, 0};
  const auto h = DecodeWsHeader(atCap, {});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->length, KHUNG_TOI_DA);
}

TEST(WsFrameCodec, ClientRulesIgnoreWhatStrictRulesRefuse) {
  // Each header is decoded twice: the default options must let it through and the strict ones must
  // throw.
  const std::vector<uint8_t> cases[] = {
      {0xC2, 0x00},              // reserved bit 1
      {0x83, 0x00},              // reserved data opcode
      {0x8B, 0x00},              // reserved control opcode
      {0x09, 0x00},              // fragmented ping
      {0x89, 0x7E, 0x00, 0x7E},  // ping with 126 bytes
  };
  for (const auto& header : cases) {
    EXPECT_TRUE(DecodeWsHeader(header, {})) << int(header[0]);
    EXPECT_THROW(DecodeWsHeader(header, {.strict = true}), WsFrameError) << int(header[0]);
  }
  EXPECT_TRUE(DecodeWsHeader(std::vector<uint8_t>{0x01, 0x00}, {.strict = true}));  // fragmented text is fine
}

TEST(WsFrameCodec, MaskHonoursTheOffsetAcrossWordBoundaries) {
  std::vector<uint8_t> whole = pattern(37);
  std::vector<uint8_t> split = whole;
  ApplyWsMask(whole, kKey);
  ApplyWsMask(std::span(split.data(), 13), kKey, 0);
  // The second piece starts at offset 13, and 13 % 4 = 1, so it has to begin with the second key
  // byte, 0x22. Restarting at the first would corrupt the payload from there on.
  ApplyWsMask(std::span(split.data() + 13, 24), kKey, 13);
  EXPECT_EQ(split, whole);
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(whole[i], pattern(37)[i] ^ kKey[i % 4]);
}

}  // namespace
}  // namespace kvo
