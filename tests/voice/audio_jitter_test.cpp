// The jitter buffer: ordering, concealment, spurt starts and ends, delay bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/audio/JitterBuffer.h"

namespace kvo::test {
namespace {

using audio::JitterBuffer;

// One 20 ms tick: packets arriving before it, then what the tick plays.
// 'P' a packet (its sequence in `seq`), 'M' concealment, 'Q' quiet.
struct Tick {
  // Listed in order of arrival, which may be out of sequence or hold duplicates; empty means
  // nothing came in this tick.
  std::vector<uint64_t> put;
  char expect;
  // Only read when a packet is expected; for 'M' and 'Q' it keeps its default.
  uint64_t seq = 0;
};

struct Case {
  const char* name;
  std::vector<Tick> ticks;
};

// The first byte carries the low eight bits of the sequence number, which lets the test tell which
// packet came out. Numbers 256 apart would look alike.
std::vector<uint8_t> payloadFor(uint64_t seq) { return {static_cast<uint8_t>(seq), 0xAB}; }

TEST(JitterBuffer, PlaysWhatArrivedInTimeAndInOrder) {
  // Ticks of a case build on each other. In the backlog case ten frames arrive at once: 0 to 3 are
  // thrown away, 4 plays and 5 to 9 stay queued. A single missing frame is concealed while 3 waits
  // behind it, but the jump from 1 to 10 is skipped at once. When nothing more arrives, five
  // concealments are played before quiet.
  const Case cases[] = {
      {"starts after two frames, then conceals and ends",
       {{{0}, 'Q'}, {{1}, 'P', 0}, {{2}, 'P', 1}, {{}, 'P', 2},
        {{}, 'M'}, {{}, 'M'}, {{}, 'M'}, {{}, 'M'}, {{}, 'M'}, {{}, 'Q'}, {{}, 'Q'}}},
      {"reordered packets play in order", {{{1, 0}, 'P', 0}, {{}, 'P', 1}}},
      {"a lost frame is concealed", {{{0, 1}, 'P', 0}, {{}, 'P', 1}, {{3}, 'M'}, {{}, 'P', 3}}},
      {"a late packet is dropped", {{{0, 1}, 'P', 0}, {{}, 'P', 1}, {{0}, 'M'}}},
      {"a duplicate is dropped", {{{0, 0, 1}, 'P', 0}, {{}, 'P', 1}, {{}, 'M'}}},
      {"a lone packet plays after waiting", {{{5}, 'Q'}, {{}, 'Q'}, {{}, 'P', 5}}},
      {"a far jump starts a new spurt",
       {{{0, 1}, 'P', 0}, {{100}, 'Q'}, {{}, 'Q'}, {{}, 'P', 100}, {{101}, 'P', 101}}},
      {"a long gap is skipped, not concealed",
       {{{0, 1}, 'P', 0}, {{}, 'P', 1}, {{10, 11}, 'P', 10}, {{}, 'P', 11}}},
      {"a backlog is cut to the newest frames",
       {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 'P', 4}, {{}, 'P', 5}}},
      {"speech after a pause starts afresh",
       {{{0, 1}, 'P', 0}, {{}, 'P', 1}, {{}, 'M'}, {{}, 'M'}, {{}, 'M'}, {{}, 'M'}, {{}, 'M'},
        {{}, 'Q'}, {{7, 8}, 'P', 7}, {{}, 'P', 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JitterBuffer buffer;
    for (size_t t = 0; t < c.ticks.size(); ++t) {
      SCOPED_TRACE("tick " + std::to_string(t));
      for (uint64_t seq : c.ticks[t].put) {
        const auto payload = payloadFor(seq);
        buffer.put(seq, payload);
      }
      const auto next = buffer.next();
      const char got = next == JitterBuffer::Next::Packet    ? 'P'
                       : next == JitterBuffer::Next::Missing ? 'M'
                                                             : 'Q';
      // A mismatch ends the whole test, since later ticks depend on the state this one left.
      ASSERT_EQ(got, c.ticks[t].expect);
      if (got == 'P') {
        ASSERT_EQ(buffer.packet().size(), 2u);
        EXPECT_EQ(buffer.packet()[0], static_cast<uint8_t>(c.ticks[t].seq));
      }
    }
  }
}

TEST(JitterBuffer, RefusesEmptyAndOversizedPackets) {
  JitterBuffer buffer;
  buffer.put(0, {});
  const std::vector<uint8_t> huge(audio::kMaxOpusPacketBytes + 1, 1);
  buffer.put(1, huge);
  // The count is what proves the refusal: next() also answers Quiet while a lone accepted packet
  // is waiting.
  EXPECT_EQ(buffer.queued(), 0);
  EXPECT_EQ(buffer.next(), JitterBuffer::Next::Quiet);
}

TEST(JitterBuffer, DelayStaysBoundedWhenTheSenderRunsFast) {
  // Two packets arrive every tick for a while: the queue never holds more than its bound.
  JitterBuffer buffer;
  uint64_t seq = 0;
  for (int tick = 0; tick < 200; ++tick) {
    // Two packets go in and at most one comes out per tick, so without trimming about 200 would be
    // queued by the end.
    for (int k = 0; k < 2; ++k, ++seq) buffer.put(seq, payloadFor(seq));
    buffer.next();
    ASSERT_LE(buffer.queued(), JitterBuffer::kMaxDepth + 2);
  }
}

}  // namespace
}  // namespace kvo::test
