// The voice control classes on the in-memory voice service: start-up and sign-in, the
// registration once per game login, the server's voice messages, room joins with their
// generation, the stale-token retry, and the per-frame driver's leaves and auto-joins.
#include <gtest/gtest.h>

#include <filesystem>

#include "voice/VoiceBootstrap.h"
#include "voice/VoiceConst.h"
#include "voice/platform/MemoryVoicePlatform.h"
#include "voice/support/FakeVoiceMedia.h"
#include "voice/support/VoiceTestGame.h"
#include "wire/messages/Voice.h"

namespace kvo {
namespace {

using test::VoiceTestGame;
using test::VoiceTestHooks;

// Builds a server message body: the type byte, then whatever fields writes. Without fields it is
// the bare type, which the tests also use for messages cut short.
ByteArray payload(int8_t type, const std::function<void(myWriter&)>& fields = {}) {
  myWriter w;
  w.writeByte(type);
  if (fields) fields(w);
  return w.getData().value_or(ByteArray{});
}

template <typename T>
ByteArray payloadOf(int8_t type, const T& message) {
  // Capturing by reference is fine here, as payload runs the lambda before it returns.
  return payload(type, [&](myWriter& w) { message.write(w); });
}

class VoiceControlTest : public ::testing::Test {
 protected:
  VoiceControlTest() {
    // mkdtemp overwrites the six X in place, so it needs a writable string and not a literal.
    std::string pattern = std::filesystem::temp_directory_path() / "kvo-voicectl-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    // "tok" is the token this room accepts; the retry test relies on "stale" not being in the set.
    service.setRoomTokens("m1z0", {"tok"});
  }
  ~VoiceControlTest() override { std::filesystem::remove_all(dir); }

  // Frames of dt seconds; the platform's clock moves with them.
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) {
      // Moves the clock before the update, so code in the frame sees the new time. The default
      // step is 20 ms, which makes frames(20) 0.4 s.
      clock += static_cast<int64_t>(dt * 1000);
      boot.update(dt);
    }
  }
  void signIn() {
    boot.auth().Startup();
    frames(20);
    // A failed ASSERT in a helper ends only the helper; the calling test would run on.
    ASSERT_TRUE(boot.auth().Ready());
  }
  void receive(const ByteArray& bytes) {
    // Hands the message straight to the handler, with no connection involved.
    Message msg(VoiceConst::CMD, bytes);
    boot.net().onServerVoice(msg);
  }
  void grant(const std::string& room, const std::string& token) {
    // The last field is hardMuted, off here.
    receive(payloadOf(VoiceConst::S_JOIN_OK, messages::VoiceJoinOk{room, voice::MemoryVoiceService::kBaseUrl, token, false}));
  }
  VoiceRoom& room() { return boot.room(); }
  size_t count(int8_t type) const {
    size_t n = 0;
    for (auto t : game.sentTypes()) n += t == type;
    return n;
  }

  std::string dir;
  int64_t clock = 0;
  // service, media and clock have to stand before boot, whose factory uses them, so that they also
  // outlive it.
  voice::MemoryVoiceService service;
  test::FakeVoiceMedia media;
  VoiceTestGame game;
  VoiceTestHooks hooks;
  VoiceBootstrap boot{game, hooks, [this] {
    return std::make_unique<voice::MemoryVoicePlatform>(service, dir + "/device-id", media, [this] { return clock; });
  }};
};

TEST_F(VoiceControlTest, StartupSignsInOnceAndRegistersOncePerGameLogin) {
  boot.auth().Startup();
  boot.auth().Startup();  // the second variant's entry only logs
  frames(20);
  ASSERT_TRUE(boot.auth().Ready());
  EXPECT_EQ(boot.auth().Puid().size(), 32u);
  // Startup was called twice, so a count of one shows that the second call began no new attempt.
  EXPECT_EQ(std::count_if(game.logs.begin(), game.logs.end(),
                          [](const std::string& l) { return l.starts_with("[VOICE] EOS startup attempt"); }),
            1);
  EXPECT_NE(std::find(game.logs.begin(), game.logs.end(), "[VOICE] EOS login success after CreateDeviceId"),
            game.logs.end());
  EXPECT_TRUE(game.sent.empty()) << "no registration before the game login";

  boot.net().onLoginSent();
  boot.net().onLoginSent();
  ASSERT_EQ(count(VoiceConst::T_REGISTER), 1u);
  // The fake game keeps the type apart, so the fields begin directly with the id.
  myReader r(game.sent[0].fields);
  EXPECT_EQ(r.readUTF(), boot.auth().Puid());

  game.inGame = false;  // back to the login screen: a new game login registers again
  // One frame outside the game is enough to end the old login; without it the next onLoginSent
  // would count as a repeat.
  frames(1);
  game.inGame = true;
  game.connected = false;
  boot.net().onLoginSent();
  EXPECT_EQ(count(VoiceConst::T_REGISTER), 1u) << "not while the session is down";
  game.connected = true;
  // The login sent while offline was remembered: this call registers without another onLoginSent.
  boot.auth().TryRegister();
  EXPECT_EQ(count(VoiceConst::T_REGISTER), 2u);
}

TEST_F(VoiceControlTest, LoginSentBeforeTheIdIsKnownRegistersWhenItArrives) {
  // No id exists yet, so nothing can be sent now; the sign-in finishing during the frames below
  // sends the registration.
  boot.net().onLoginSent();
  boot.auth().Startup();
  frames(20);
  EXPECT_EQ(count(VoiceConst::T_REGISTER), 1u);
}

TEST_F(VoiceControlTest, DisplayNameIsCutToTwentyFourCharacters) {
  game.device = std::string(30, 'x');
  // The prefix takes 4 of the 24 characters, which leaves 20 of the 30.
  EXPECT_EQ(boot.auth().DisplayName(), "kvo-" + std::string(20, 'x'));
  game.device = "Điện thoại của Lan ở nhà bà";
  const std::string name = boot.auth().DisplayName();
  EXPECT_TRUE(name.starts_with("kvo-Điện"));
  EXPECT_EQ(name, "kvo-Điện thoại của Lan ở") << "24 characters, not 24 bytes";
}

TEST_F(VoiceControlTest, ServerMessagesAndTheirCutForms) {
  signIn();
  // 1 means accepted and shows nothing; the 0 below brings up the dialog.
  receive(payload(VoiceConst::S_REGISTER_OK, [](myWriter& w) { w.writeByte(1); }));
  EXPECT_TRUE(game.dialogs.empty());
  receive(payload(VoiceConst::S_REGISTER_OK, [](myWriter& w) { w.writeByte(0); }));
  receive(payload(VoiceConst::S_REPORT_ACK));
  EXPECT_EQ(game.dialogs, (std::vector<std::string>{"Voice: PUID không hợp lệ", "Đã gửi tố cáo tới hệ thống"}));

  receive(payloadOf(VoiceConst::S_ROOM_MEMBERS, messages::VoiceRoomMembers{{{7, "p7"}, {8, "p8"}}}));
  receive(payloadOf(VoiceConst::S_ROOM_MEMBERS, messages::VoiceRoomMembers{{{7, "p7-new"}}}));
  EXPECT_EQ(room().puidOf(7), "p7-new");
  EXPECT_TRUE(room().hasMember(8)) << "a list adds to the table, it does not replace it";
  // A negative count adds nobody, although an id follows it; the check below shows that 9 is not
  // in the table.
  receive(payload(VoiceConst::S_ROOM_MEMBERS, [](myWriter& w) { w.writeByte(-2); w.writeInt(9); }));
  receive(payload(VoiceConst::S_ROOM_MEMBERS, [](myWriter& w) { w.writeByte(0); }));
  EXPECT_EQ(room().memberCharIds(), (std::vector<int32_t>{7, 8}));
  // Cut in the second member: the first stays.
  receive(payload(VoiceConst::S_ROOM_MEMBERS, [](myWriter& w) {
    // Announces two members, but the second has an id and no name. Members are stored as they are
    // read, so the first survives the cut.
    w.writeByte(2);
    w.writeInt(10);
    w.writeUTF("p10");
    w.writeInt(11);
  }));
  EXPECT_TRUE(room().hasMember(10));
  EXPECT_FALSE(room().hasMember(11));

  receive(payloadOf(VoiceConst::S_MEMBER_STATE, messages::VoiceMemberState{7, VoiceConst::MIC_ACTIVE}));
  receive(payloadOf(VoiceConst::S_MEMBER_STATE, messages::VoiceMemberState{99, VoiceConst::MIC_MUTED}));
  EXPECT_EQ(room().memberMicState(7), VoiceConst::MIC_ACTIVE);
  // A member without a reported state counts as unavailable, while an id never heard of gives 0.
  EXPECT_EQ(room().memberMicState(10), VoiceConst::MIC_UNAVAILABLE);
  EXPECT_EQ(room().memberMicState(99), VoiceConst::MIC_MUTED) << "a state is kept for a non-member";
  EXPECT_FALSE(room().hasMember(99));
  EXPECT_EQ(room().memberMicState(12345), 0);

  receive(payloadOf(VoiceConst::S_MEMBER_CHANGE, messages::VoiceMemberChange{1, 20, "p20"}));
  EXPECT_TRUE(room().hasMember(20));
  // 1 adds; each of these other codes removes. The member is added again in every round, so each
  // code has to do its own removing.
  for (int8_t op : {int8_t{2}, int8_t{0}, int8_t{-1}}) {
    receive(payloadOf(VoiceConst::S_MEMBER_CHANGE, messages::VoiceMemberChange{1, 21, "p21"}));
    receive(payloadOf(VoiceConst::S_MEMBER_CHANGE, messages::VoiceMemberChange{op, 21, "p21"}));
    EXPECT_FALSE(room().hasMember(21)) << int(op);
  }

  receive(payload(VoiceConst::S_JOIN_DENY, [](myWriter& w) { w.writeByte(2); }));
  receive(payload(VoiceConst::S_JOIN_DENY));  // cut: dropped
  // One entry: the second message had no reason byte and never reached the hook.
  EXPECT_EQ(hooks.denies, std::vector<int>{2});

  // A grant without its hardMuted byte is dropped.
  receive(payload(VoiceConst::S_JOIN_OK, [](myWriter& w) {
    w.writeUTF("m1z0");
    w.writeUTF(voice::MemoryVoiceService::kBaseUrl);
    w.writeUTF("tok");
  }));
  // The message had the right room and token, so a join would have begun if the cut had gone
  // unnoticed.
  EXPECT_FALSE(room().isJoining());
  // An unknown type is only logged. The message after it is empty and lacks even the type byte.
  receive(payload(77));
  receive({});
  EXPECT_NE(std::find(game.logs.begin(), game.logs.end(), "[VOICE] nhan cmd115 type=77"), game.logs.end());
}

TEST_F(VoiceControlTest, AJoinSendsTheMicStateOnlyOnceInTheRoom) {
  signIn();
  grant("m1z0", "tok");
  EXPECT_TRUE(room().isJoining());
  boot.net().sendMicState(VoiceConst::MIC_ACTIVE);
  EXPECT_EQ(count(VoiceConst::T_MIC_STATE), 0u) << "not while only joining";
  grant("m1z0", "tok");  // a second grant while joining is ignored
  frames(5);
  ASSERT_TRUE(room().inRoom());
  EXPECT_EQ(room().roomId, "m1z0");
  EXPECT_EQ(service.membersOf("m1z0").size(), 1u);
  // The early sendMicState left no trace; the one report is sent on entering, and it says muted.
  ASSERT_EQ(count(VoiceConst::T_MIC_STATE), 1u);
  EXPECT_EQ(game.sent.back().fields, (ByteArray{VoiceConst::MIC_MUTED}));
  EXPECT_EQ(hooks.micMuted, std::vector<bool>{true});
  EXPECT_TRUE(hooks.mixerRunning);
  EXPECT_EQ(game.notices.back(), "Voice: đã vào phòng");

  receive(payload(VoiceConst::S_VOICE_KICK));
  EXPECT_EQ(game.dialogs.back(), "Bạn bị mời ra khỏi phòng thoại");
  EXPECT_FALSE(room().inRoom());
  EXPECT_EQ(count(VoiceConst::T_LEAVE), 0u) << "a kick leaves without telling the server";
  // The room is left at once on this side, but the service hears of it only as frames run.
  frames(2);
  EXPECT_TRUE(service.membersOf("m1z0").empty());
}

TEST_F(VoiceControlTest, ALeaveSupersedesAJoinInProgress) {
  boot.auth().Startup();
  grant("m1z0", "tok");  // before the platform is ready: the join waits
  room().leave();
  // Sign-in finishes during these frames, which is when the waiting join would go ahead if leave
  // had not cancelled it.
  frames(20);
  EXPECT_FALSE(room().inRoom());
  EXPECT_TRUE(service.membersOf("m1z0").empty());

  grant("m1z0", "tok");
  // A single frame on purpose: enough to send the join, too few for its answer.
  boot.update(0.02f);  // the join goes out to the platform
  room().leave();      // ... and is superseded before its answer
  frames(5);
  EXPECT_FALSE(room().inRoom());
  EXPECT_TRUE(service.membersOf("m1z0").empty());
  // A join given up by leaving is not a failure, so the player is told nothing.
  EXPECT_TRUE(hooks.failures.empty());
}

TEST_F(VoiceControlTest, AStaleTokenIsRetriedThreeTimesSilently) {
  signIn();
  // The first three refusals each send a T_JOIN to ask for a new token; the fourth reports the
  // failure instead. That makes four grants but three joins.
  for (int i = 0; i < 4; ++i) {
    grant("m1z0", "stale");
    frames(5);
  }
  EXPECT_EQ(count(VoiceConst::T_JOIN), 3u);
  EXPECT_EQ(hooks.failures, std::vector<std::string>{"Voice: xác thực thất bại sau 3 lần thử"});
  // The service has no such room, so this fails as NotFound at once, without a retry.
  grant("nowhere", "tok");
  frames(5);
  EXPECT_EQ(hooks.failures.back(), "Voice: không vào được phòng (NotFound)");
}

TEST_F(VoiceControlTest, ZoneChangesLeaveAndAutoJoinBacksOff) {
  signIn();
  grant("m1z0", "tok");
  frames(5);
  ASSERT_TRUE(room().inRoom());
  game.zone = 1;
  // One frame notices the new zone, leaves the old room and tells the server.
  frames(1);
  EXPECT_FALSE(room().inRoom());
  EXPECT_EQ(count(VoiceConst::T_LEAVE), 1u);

  // No answer from the server: attempts at 1.5 s, 4.5 s and 10.5 s, the notice 10 s later.
  game.sent.clear();
  std::vector<int> joinsAt;
  // 1100 steps of 20 ms are 22 s, enough for the last attempt at 10.5 s and the notice 10 s after
  // it.
  for (int step = 1; step <= 1100; ++step) {
    frames(1, 0.02f);
    // Each attempt sends two messages, so more than twice the number already noted means a new
    // one. With one noted, the list growing past 2 marks the second; step times 20 is its time in
    // ms.
    if (game.sentTypes().size() > joinsAt.size() * 2) joinsAt.push_back(step * 20);
  }
  EXPECT_EQ(game.sentTypes(), (std::vector<int8_t>{1, 2, 1, 2, 1, 2})) << "T_REGISTER then T_JOIN each time";
  ASSERT_EQ(joinsAt.size(), 3u);
  // The wait doubles from 3 s to 6 s between attempts, and the tolerance grows with the time.
  EXPECT_NEAR(joinsAt[0], 1500, 40);
  EXPECT_NEAR(joinsAt[1], 4500, 60);
  EXPECT_NEAR(joinsAt[2], 10500, 100);
  EXPECT_EQ(hooks.failures, std::vector<std::string>{"Voice: thử lại 3 lần không thành công"});
  EXPECT_TRUE(boot.autoJoinSuspended);

  hooks.setSpeakerOn(false);
  // Lifts the suspension first, so that the speaker being off is what keeps the next 4 s quiet.
  boot.resumeAutoJoin();
  game.sent.clear();
  frames(200);
  EXPECT_TRUE(game.sent.empty()) << "no auto-join with the speaker off";
}

TEST_F(VoiceControlTest, MasterVolumeGlidesInARoomAndJumpsBackOnPause) {
  signIn();
  grant("m1z0", "tok");
  frames(3);
  ASSERT_TRUE(room().inRoom());
  // 9 frames allow a change of 0.27, more than the 0.25 needed, so the volume must stop at 0.75
  // and not run past it.
  frames(9, 0.02f);  // 0.18 s at 1.5 per second covers the 0.25 drop
  EXPECT_FLOAT_EQ(game.master, 0.75f);
  boot.onPause();
  // No frame has run since the pause, so the volume must be restored in the call itself.
  EXPECT_FLOAT_EQ(game.master, 1.0f);
  EXPECT_FALSE(hooks.voiceMode);
}

}  // namespace
}  // namespace kvo
