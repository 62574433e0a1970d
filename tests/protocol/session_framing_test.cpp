// Framing, key chaining and scrambling over plain bytes, from both ends of the wire.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "wire/Scrambler.h"

namespace {
// Largest single allocation made while `trackAllocations` is set.
std::atomic<bool> trackAllocations{false};
std::atomic<size_t> largestAllocation{0};
}  // namespace

// Replaces the allocator of the whole test program, so allocations made inside the decoder count
// as well as those written here. While tracking is off it is a plain malloc.
void* operator new(size_t size) {
  if (trackAllocations && size > largestAllocation) largestAllocation = size;
  // malloc(0) may return null, which would turn a valid zero-size request into bad_alloc, so one
  // byte is asked for instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Kept out of line so the compiler does not pair the inlined free() with operator new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The sized form has to end in free() too, since the memory came from malloc.
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace kvo {
namespace {

using Bytes = std::vector<int8_t>;

// Takes ints so that xor results and values above 127 can be listed without casts; the low eight
// bits are kept, so 0x80 becomes -128.
Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<int8_t>(v));
  return out;
}

TEST(SessionFraming, ThreeKeyBytesChainAndScrambleEachDirectionWithItsOwnCursor) {
  // Chaining is a running xor: 0x11, then 0x11 ^ 0x22 = 0x33, then 0x33 ^ 0x44 = 0x77.
  const Bytes sent = bytes({0x11, 0x22, 0x44});
  const Bytes key = chainKey(sent);
  ASSERT_EQ(key, bytes({0x11, 0x11 ^ 0x22, 0x11 ^ 0x22 ^ 0x44}));

  Scrambler client;
  client.setKey(key);
  // Worked through with that key: 5 ^ 0x11 = 0x14, 0 ^ 0x33 = 0x33, 2 ^ 0x77 = 0x75, 1 ^ 0x11 =
  // 0x10, 2 ^ 0x33 = 0x31.
  const Bytes frame = encodeFrame(5, bytes({0x01, 0x02}), client, Direction::ToServer);
  // command with key byte 0, length bytes with 1 and 2, first payload byte with 0 again
  EXPECT_EQ(frame, bytes({5 ^ key[0], 0 ^ key[1], 2 ^ key[2], 0x01 ^ key[0], 0x02 ^ key[1]}));
  // Five bytes written with a three-byte key leave the write cursor at 5 mod 3 = 2.
  EXPECT_EQ(client.curW, 2);
  EXPECT_EQ(client.curR, 0);

  // The receive cursor starts at 0 whatever was sent.
  EXPECT_EQ(client.readKey(static_cast<int8_t>(0x7F ^ key[0])), 0x7F);
  EXPECT_EQ(client.curR, 1);
  EXPECT_EQ(client.curW, 2);
}

TEST(SessionFraming, NormalFrameCarriesTwoByteBigEndianLength) {
  // With no key set the scrambler leaves bytes as they are, so the header can be compared
  // directly.
  Scrambler plain;
  EXPECT_EQ(encodeFrame(-27, {}, plain, Direction::ToServer), bytes({-27, 0, 0}));
  const Bytes payload(300, 7);
  const Bytes frame = encodeFrame(44, payload, plain, Direction::ToServer);
  ASSERT_EQ(frame.size(), 303u);
  // 300 = 1 * 256 + 44, high byte first.
  EXPECT_EQ(frame[1], 1);
  EXPECT_EQ(frame[2], 44);
  // 65535 is the most two length bytes can hold; one byte more has to throw rather than wrap to a
  // length of 0.
  EXPECT_THROW(encodeFrame(44, Bytes(65536, 0), plain, Direction::ToServer), FrameError);
}

TEST(SessionFraming, LongFormLengthIsOffsetBy128LowByteFirst) {
  // Each byte has 128 taken off modulo 256, giving 0, 1, 0; low byte first that is 0 + 1 * 256 + 0
  // = 256.
  EXPECT_EQ(decodeLongLength(static_cast<int8_t>(0x80), static_cast<int8_t>(0x81),
                             static_cast<int8_t>(0x80)),
            256);
  // The lengths sit on both sides of each byte boundary, up to the largest value three bytes can
  // hold.
  for (int length : {0, 1, 255, 256, 65535, 65536, 0xFFFFFF}) {
    int8_t b[3];
    encodeLongLength(length, b);
    EXPECT_EQ(decodeLongLength(b[0], b[1], b[2]), length) << length;
  }
}

TEST(SessionFraming, LongFormOnlyForItsCommandsAndOnlyTowardsTheClient) {
  for (int cmd : {-87, -74, -67, -66, -32, 11, 12, 66}) {
    EXPECT_TRUE(usesLongForm(static_cast<int8_t>(cmd), Direction::ToClient)) << cmd;
    EXPECT_FALSE(usesLongForm(static_cast<int8_t>(cmd), Direction::ToServer)) << cmd;
  }
  // Includes the direct neighbours of 11, 12 and 66, so a range check in place of the exact
  // commands would fail here.
  for (int cmd : {-28, -27, 0, 10, 13, 65, 67}) {
    EXPECT_FALSE(usesLongForm(static_cast<int8_t>(cmd), Direction::ToClient)) << cmd;
  }
}

// Server and client scramblers with the same key: what one end encodes the other decodes.
struct KeyedPair {
  // Two objects, because each end moves its own cursors: the server's write cursor and the
  // client's read cursor must advance byte for byte together.
  Scrambler server, client;
  KeyedPair() {
    const Bytes key = chainKey(bytes({3, 90, -7, 64, 1}));
    server.setKey(key);
    client.setKey(key);
  }
};

TEST(SessionFraming, DecoderReadsBothFormsFedOneByteAtATime) {
  KeyedPair pair;
  // More than a two-byte length can announce, so only the long form can carry it.
  const Bytes big(70000, 9);
  Bytes wire;
  // Long and normal forms alternate and one payload is empty. All go through one scrambler, so a
  // wrong byte count in any frame would garble those after it.
  for (const auto& [cmd, payload] : std::vector<std::pair<int8_t, Bytes>>{
           {-28, bytes({1, 2, 3})}, {66, big}, {12, {}}, {-29, bytes({9})}}) {
    const Bytes frame = encodeFrame(cmd, payload, pair.server, Direction::ToClient);
    wire.insert(wire.end(), frame.begin(), frame.end());
  }
  FrameDecoder decoder(Direction::ToClient, pair.client);
  std::vector<Frame> frames;
  // Single bytes put a break at every possible place, inside headers as well as payloads.
  for (int8_t b : wire) {
    decoder.feed(std::span<const int8_t>(&b, 1));
    while (auto f = decoder.next()) frames.push_back(std::move(*f));
  }
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].command, -28);
  EXPECT_EQ(frames[0].payload, bytes({1, 2, 3}));
  EXPECT_EQ(frames[1].command, 66);
  EXPECT_EQ(frames[1].payload, big);
  EXPECT_EQ(frames[2].command, 12);
  EXPECT_TRUE(frames[2].payload.empty());
  EXPECT_EQ(frames[3].payload, bytes({9}));
  // No partial frame is left over: the decoder waits for just the next command byte.
  EXPECT_EQ(decoder.bytesWanted(), 1u);
}

TEST(SessionFraming, FramesGatheredInOneBufferAreTheFramesOneByOne) {
  // Each way of encoding gets its own pair, so both start at cursor 0 and equal bytes also mean
  // equal use of the key.
  KeyedPair one, gathered;
  Bytes expected;
  std::vector<uint8_t> buffer;
  for (const auto& [cmd, payload] : std::vector<std::pair<int8_t, Bytes>>{
           {-7, bytes({0, 0, 0, 5, 0, 100, 0, 20})}, {66, Bytes(300, 4)}, {44, {}}}) {
    const Bytes frame = encodeFrame(cmd, payload, one.server, Direction::ToClient);
    expected.insert(expected.end(), frame.begin(), frame.end());
    appendFrame(buffer, cmd, payload, gathered.server, Direction::ToClient);
  }
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), expected);
  // A payload too long for its frame adds nothing and leaves the cursor where it was.
  EXPECT_THROW(appendFrame(buffer, 44, Bytes(65536, 0), gathered.server, Direction::ToClient), FrameError);
  EXPECT_EQ(buffer.size(), expected.size());
  // The other pair never saw the oversized payload. Had the cursor moved here, the peer would read
  // every later frame with the wrong key bytes.
  EXPECT_EQ(gathered.server.curW, one.server.curW);
}

TEST(SessionFraming, KeyMessageAndLaterFramesInOneChunk) {
  // Server side: key message unscrambled, then a scrambled frame, all in one write.
  Scrambler server;
  KeyMessage keyMessage{bytes({5, 6, 7}), "10.0.0.2", 14445, true, true};
  // Has to be encoded before setKey: the client cannot unscramble the message that brings it the
  // key.
  Bytes wire = encodeFrame(cmd::GET_KEY, encodeKeyMessage(keyMessage), server, Direction::ToClient);
  server.setKey(chainKey(keyMessage.key));
  const Bytes next = encodeFrame(-74, bytes({42}), server, Direction::ToClient);
  wire.insert(wire.end(), next.begin(), next.end());

  Scrambler client;
  FrameDecoder decoder(Direction::ToClient, client);
  // The scrambled frame is already buffered while the client has no key, so unscrambling must
  // happen in next(), not in feed().
  decoder.feed(wire);
  auto keyFrame = decoder.next();
  ASSERT_TRUE(keyFrame);
  ASSERT_EQ(keyFrame->command, cmd::GET_KEY);
  const KeyMessage parsed = parseKeyMessage(keyFrame->payload);
  EXPECT_EQ(parsed.key, keyMessage.key);
  EXPECT_EQ(parsed.IP2, "10.0.0.2");
  EXPECT_EQ(parsed.PORT2, 14445);
  EXPECT_TRUE(parsed.isConnect2);
  EXPECT_TRUE(parsed.hasSecondServer);
  // Set between the two next() calls; the decoder shares this scrambler and uses the key from the
  // following frame on.
  client.setKey(chainKey(parsed.key));
  auto frame = decoder.next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->command, -74);
  EXPECT_EQ(frame->payload, bytes({42}));
}

TEST(SessionFraming, ServerDecodesWhatTheClientEncodes) {
  KeyedPair pair;
  FrameDecoder decoder(Direction::ToServer, pair.server);
  for (int i = 0; i < 5; ++i) {  // 66 would be long form the other way: not here
    decoder.feed(encodeFrame(66, bytes({i, i + 1}), pair.client, Direction::ToServer));
    auto frame = decoder.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 66);
    EXPECT_EQ(frame->payload, bytes({i, i + 1}));
  }
}

TEST(SessionFraming, HugeAnnouncedLengthCostsOnlyWhatArrives) {
  Scrambler plain;
  FrameDecoder decoder(Direction::ToClient, plain);
  int8_t len[3];
  encodeLongLength(0xFFFFFF, len);
  Bytes wire = {66, len[0], len[1], len[2]};
  // Ten payload bytes follow a header that announces 16777215.
  wire.resize(wire.size() + 10, 1);
  largestAllocation = 0;
  trackAllocations = true;
  decoder.feed(wire);
  const bool gotFrame = decoder.next().has_value();
  // Switched off before the assertions, whose own allocations would otherwise be measured.
  trackAllocations = false;
  EXPECT_FALSE(gotFrame);
  EXPECT_EQ(decoder.bytesWanted(), 0xFFFFFFu - 10);
  // Reserving the announced length up front would need almost 16 MiB and break this 1 MiB bound.
  EXPECT_LT(largestAllocation.load(), 1u << 20);
}

TEST(SessionFraming, LengthAboveTheLimitIsAFrameError) {
  Scrambler plain;
  FrameDecoder decoder(Direction::ToClient, plain, 1000);
  int8_t len[3];
  encodeLongLength(1001, len);
  // Only the header is fed: the length is refused before any payload arrives.
  decoder.feed(Bytes{66, len[0], len[1], len[2]});
  EXPECT_THROW(decoder.next(), FrameError);
}

TEST(SessionFraming, KeyMessageParsing) {
  struct Case {
    const char* name;
    Bytes payload;
    bool throws;
    bool hasSecondServer;
  };
  // Layout: key length, key, two-byte IP2 length, IP2, four-byte port, flag. A bad key throws,
  // while a fault after the key only leaves hasSecondServer false. In the complete case the flag
  // is 0 and hasSecondServer still true: it says the block was whole, not what the flag held.
  const Case cases[] = {
      {"empty", {}, true, false},
      {"zero length key", bytes({0}), true, false},
      {"negative length key", bytes({-3, 1, 2, 3}), true, false},
      {"key cut short", bytes({3, 1, 2}), true, false},
      {"key only", bytes({2, 1, 2}), false, false},
      {"IP2 cut short", bytes({1, 9, 0, 5, 'a'}), false, false},
      {"negative IP2 length", bytes({1, 9, -1, -1, 0, 0, 0, 1, 1}), false, false},
      {"no flag", bytes({1, 9, 0, 0, 0, 0, 0, 1}), false, false},
      {"complete", bytes({1, 9, 0, 1, 'h', 0, 0, 0, 80, 0}), false, true},
  };
  for (const Case& c : cases) {
    if (c.throws) {
      EXPECT_THROW(parseKeyMessage(c.payload), FrameError) << c.name;
      continue;
    }
    const KeyMessage m = parseKeyMessage(c.payload);
    EXPECT_FALSE(m.key.empty()) << c.name;
    EXPECT_EQ(m.hasSecondServer, c.hasSecondServer) << c.name;
  }
}

TEST(SessionFraming, ScramblerRejectsUnusableKeys) {
  Scrambler s;
  EXPECT_THROW(s.setKey({}), std::invalid_argument);
  // 127, the largest value of a signed byte, is the longest key accepted.
  EXPECT_THROW(s.setKey(Bytes(128, 1)), std::invalid_argument);
  s.setKey(Bytes(127, 1));
  EXPECT_TRUE(s.hasKey());
  for (int i = 0; i < 127; ++i) s.writeKey(0);
  EXPECT_EQ(s.curW, 0);  // wrapped
}

}  // namespace
}  // namespace kvo
