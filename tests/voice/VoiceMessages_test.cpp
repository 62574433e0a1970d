// Byte layouts of the voice control messages (command 115) in both directions.
#include "wire/messages/Voice.h"

#include <gtest/gtest.h>

#include "wire/Bytes.h"

namespace kvo::messages {
namespace {

using Bytes = std::vector<int8_t>;

// Serialises one message into the raw bytes it puts on the wire. A writer that holds no data
// yields an empty vector, so a test fails on comparing bytes instead of dereferencing an empty
// result.
template <typename T>
Bytes bytesOf(const T& message) {
  myWriter w;
  message.write(w);
  auto data = w.getData();
  return data ? *data : Bytes{};
}

// Starts from a default-built message and lets read() fill it. A StreamError from a short body
// passes straight through, which the tests of cut messages rely on.
template <typename T>
T readBack(const Bytes& bytes) {
  myReader r(bytes);
  T message;
  message.read(r);
  return message;
}

// "ab" as the wire's text: 2-byte length, then UTF-8.
const Bytes kAb{0, 2, 'a', 'b'};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(VoiceMessages, LayoutsAndRoundTrips) {
  EXPECT_EQ(bytesOf(VoiceRegister{"ab"}), kAb);
  // Integers go most significant byte first, so 0x01020304 becomes 1, 2, 3, 4. The reason byte
  // follows, then a text length of zero in two bytes.
  EXPECT_EQ(bytesOf(VoiceReport{0x01020304, 0, ""}), (Bytes{1, 2, 3, 4, 0, 0, 0}))
      << "no note is an empty text, not a missing field";
  EXPECT_EQ(bytesOf(VoiceReport{-1, 5, "ab"}), cat({{-1, -1, -1, -1, 5}, kAb}));
  EXPECT_EQ(bytesOf(VoiceMicState{voice::MIC_ACTIVE}), (Bytes{2}));
  EXPECT_EQ(bytesOf(VoiceRegisterOk{0}), (Bytes{0}));
  EXPECT_EQ(bytesOf(VoiceJoinOk{"ab", "ab", "ab", true}), cat({kAb, kAb, kAb, {1}}));
  EXPECT_EQ(bytesOf(VoiceJoinDeny{voice::DENY_VOICE_OFF}), (Bytes{2}));
  EXPECT_EQ(bytesOf(VoiceMemberChange{voice::MEMBER_LEFT, 7, "ab"}), cat({{2, 0, 0, 0, 7}, kAb}));
  EXPECT_EQ(bytesOf(VoiceMemberState{7, voice::MIC_MUTED}), (Bytes{0, 0, 0, 7, 1}));
  // One count byte leads the list, and each member is then a four-byte id and a text.
  EXPECT_EQ(bytesOf(VoiceRoomMembers{{{7, "ab"}, {8, "ab"}}}), cat({{2, 0, 0, 0, 7}, kAb, {0, 0, 0, 8}, kAb}));

  const VoiceJoinOk grant{"m1z0", "voice+tls://127.0.0.1:5#sha256=00", "tok", false};
  EXPECT_EQ(readBack<VoiceJoinOk>(bytesOf(grant)), grant);
  EXPECT_TRUE(readBack<VoiceJoinOk>(cat({kAb, kAb, kAb, {-7}})).hardMuted) << "any non-zero byte is true";
  const VoiceReport report{42, 0, "spam"};
  EXPECT_EQ(readBack<VoiceReport>(bytesOf(report)), report);
  EXPECT_EQ(readBack<VoiceMemberChange>(bytesOf(VoiceMemberChange{1, 9, "p"})), (VoiceMemberChange{1, 9, "p"}));
  // 0, 0, 1, 0 reads as 1 * 256, so a reader with the bytes swapped would fail here.
  EXPECT_EQ(readBack<VoiceMemberState>(Bytes{0, 0, 1, 0, 3}), (VoiceMemberState{256, 3}));
}

TEST(VoiceMessages, CutMessagesRaiseAndMembersBeforeTheCutStay) {
  // Only the final flag byte is left out: a field that is absent must raise, not fall back to
  // false.
  const Bytes grantWithoutHardMuted = cat({kAb, kAb, kAb});
  EXPECT_THROW(readBack<VoiceJoinOk>(grantWithoutHardMuted), StreamError);
  EXPECT_THROW(readBack<VoiceMemberState>(Bytes{0, 0, 0, 7}), StreamError);
  EXPECT_THROW(readBack<VoiceMemberChange>(Bytes{1, 0, 0}), StreamError);

  // With a count of zero or less nothing is applied, though four more bytes follow. In the cut
  // case member 7 is already handed over when the id of member 8 runs out after two bytes.
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<VoiceMember> applied;
    bool cut;
  } cases[] = {
      {"count 0", {0, 0, 0, 0, 7}, {}, false},
      {"negative count", {-3, 0, 0, 0, 7}, {}, false},
      {"two whole", cat({{2, 0, 0, 0, 7}, kAb, {0, 0, 0, 8}, kAb}), {{7, "ab"}, {8, "ab"}}, false},
      {"cut in the second", cat({{2, 0, 0, 0, 7}, kAb, {0, 0}}), {{7, "ab"}}, true},
      {"no count", {}, {}, true},
  };
  for (const auto& c : cases) {
    myReader r(c.bytes);
    std::vector<VoiceMember> applied;
    bool cut = false;
    try {
      VoiceRoomMembers::readEach(r, [&](const VoiceMember& m) { applied.push_back(m); });
    } catch (const StreamError&) {
      // Recorded instead of failing at once, so that the members applied before the cut can still
      // be compared.
      cut = true;
    }
    EXPECT_EQ(applied, c.applied) << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
  }
}

}  // namespace
}  // namespace kvo::messages
