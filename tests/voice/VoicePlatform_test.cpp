// The voice platform's shared behaviour, on the in-memory service: sign-in from the stored
// device identity, token rooms, members, audio between members, the echo room, a service
// that goes away and comes back, and completions that only ever run inside Tick().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "voice/platform/MemoryVoicePlatform.h"
#include "voice/support/FakeVoiceMedia.h"

namespace kvo::voice {
namespace {

using test::FakeVoiceMedia;

// Gives each client a directory of its own and removes it with its contents at the end, so the
// device identity stored by one test cannot sign in another.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the unique name over the six X characters in place, so the pattern has to be
    // a modifiable string and not a literal.
    std::string pattern = std::filesystem::temp_directory_path() / "kvo-voiceplat-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

JoinRoomOptions joinOptions(const std::string& user, const std::string& room, const std::string& url,
                            const std::string& token) {
  JoinRoomOptions options;
  options.localUserId = user;
  options.roomName = room;
  options.clientBaseUrl = url;
  options.participantToken = token;
  return options;
}

// One client: its platform, its audio engine and what its notifications said.
struct Client {
  // The clock is captured by reference: advancing the test's variable moves the platform's time,
  // and the variable has to outlive the client.
  Client(MemoryVoiceService& service, const std::string& dir, int64_t& clock)
      : platform(service, dir + "/device-id", media, [&clock] { return clock; }) {}

  // Creates the device identity, then logs in with it. Each step gets its own Tick because its
  // completion runs only there, and the login needs the identity from the first step. Returns an
  // empty string when the login gives no id.
  std::string signIn() {
    bool done = false;
    platform.GetConnectInterface().CreateDeviceId("test", [&](VoiceResult) { done = true; });
    platform.Tick();
    EXPECT_TRUE(done);
    std::optional<std::string> id;
    platform.StartConnectLoginWithDeviceToken("kvo-test", [&](const LoginResult& r) { id = r.localUserId; });
    platform.Tick();
    return id.value_or("");
  }

  // Registers the notification handlers before asking to join, so that members reported during the
  // join are recorded too. The result stays empty when no completion arrives within three ticks,
  // which makes a comparison with any expected result fail.
  std::optional<VoiceResult> join(const std::string& room, const std::string& token, bool echo = false) {
    // Needs a signed-in client, since the id is dereferenced without a check.
    const std::string me = *platform.GetLocalUserId();
    auto& rtc = platform.GetRTCInterface();
    rtc.AddNotifyParticipantStatusChanged(me, room, [this](const ParticipantStatusInfo& i) {
      // Events are kept as one string each, "+id" for joined and "-id" for any other status, so a
      // whole history compares as a list.
      statuses.push_back((i.status == ParticipantStatus::Joined ? "+" : "-") + i.participantId);
    });
    rtc.AddNotifyDisconnected(me, room, [this](const DisconnectedInfo& i) { disconnects.push_back(i.resultCode); });
    rtc.GetAudioInterface().AddNotifyParticipantUpdated(me, room, [this](const ParticipantUpdatedInfo& i) {
      speaking.push_back((i.speaking ? "+" : "-") + i.participantId);
    });
    std::optional<VoiceResult> result;
    JoinRoomOptions options = joinOptions(me, room, MemoryVoiceService::kBaseUrl, token);
    if (echo) options.flags = JoinRoomFlags::EnableEcho;
    rtc.JoinRoom(options, [&result](VoiceResult r) { result = r; });
    // Stops at the first tick that delivers the result, so a join that completes early leaves
    // later work to the test's own ticks.
    for (int i = 0; i < 3 && !result; ++i) platform.Tick();
    return result;
  }

  IRtcAudioInterface& audio() { return platform.GetRTCInterface().GetAudioInterface(); }
  std::string id() { return *platform.GetLocalUserId(); }

  // Declared before the platform, which is handed the media in its constructor: members are built
  // in this order and destroyed in reverse.
  FakeVoiceMedia media;
  MemoryVoicePlatform platform;
  std::vector<std::string> statuses, speaking;
  std::vector<VoiceResult> disconnects;
};

// Two clients meet in one service and share one clock, but each has its own directory and
// therefore its own device identity.
class VoicePlatformTest : public ::testing::Test {
 protected:
  // Either token opens the room; a test that rotates tokens calls this again with a shorter list.
  void SetUp() override { service.setRoomTokens("m1z0", {"ta", "tb"}); }
  void tickAll() {
    a.platform.Tick();
    b.platform.Tick();
  }
  TempDir dirA, dirB;
  int64_t clock = 1000;
  MemoryVoiceService service;
  // The clients come last because they are built from the directories, the clock and the service
  // above.
  Client a{service, dirA.path, clock};
  Client b{service, dirB.path, clock};
};

// The speaking light of the HUD holds 400 ms after each notification: while speech goes on it
// is notified again, and frames of silence are no speech.
TEST_F(VoicePlatformTest, SpeakingIsNotifiedAgainWhileItLastsAndNotForSilence) {
  a.signIn();
  b.signIn();
  ASSERT_EQ(a.join("m1z0", "ta"), VoiceResult::Success);
  ASSERT_EQ(b.join("m1z0", "tb"), VoiceResult::Success);
  a.audio().UpdateSending(a.id(), "m1z0", AudioStatus::Enabled, nullptr);
  tickAll();
  b.media.speech = false;  // what b plays of a is silence
  // Twelve frames of 20 ms cover 240 ms. The first is at 1020 and the eleventh at 1220, so the 200
  // ms repeat falls inside the run once and a third notification would come too late to be seen.
  for (int i = 0; i < 12; ++i) {
    a.media.speak(1);
    clock += 20;
    tickAll();
  }
  EXPECT_TRUE(b.speaking.empty());
  EXPECT_EQ(a.speaking.size(), 2u) << "a's own speech, at the start and 200 ms later";
  b.media.speech = true;
  for (int i = 0; i < 12; ++i) {
    a.media.speak(1);
    clock += 20;
    tickAll();
  }
  // The same 240 ms with audible speech: one notification at the start and one repeat. No "-"
  // entry may appear between them, because the frames follow each other well within the hold time.
  EXPECT_EQ(b.speaking, (std::vector<std::string>{"+" + a.id(), "+" + a.id()}));
}

TEST_F(VoicePlatformTest, SignInNeedsTheDeviceIdentityAndKeepsItsIdAcrossRuns) {
  std::optional<LoginResult> first;
  a.platform.StartConnectLoginWithDeviceToken("kvo-x", [&](const LoginResult& r) { first = r; });
  EXPECT_FALSE(first) << "completions run in Tick only";
  a.platform.Tick();
  ASSERT_TRUE(first);
  // No device identity has been created for this directory yet, so the login completes with an
  // error and leaves no local user.
  EXPECT_EQ(first->resultCode, VoiceResult::NotFound);
  EXPECT_FALSE(a.platform.GetLocalUserId());

  const std::string id = a.signIn();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(a.platform.GetLocalUserId(), id);
  const std::string other = b.signIn();
  EXPECT_NE(id, other) << "two clients on one machine must not collide";

  FakeVoiceMedia media;
  // A second platform on the same file stands for the next run of the program. It logs in without
  // CreateDeviceId, so the id can only come from what was stored.
  MemoryVoicePlatform again(service, dirA.path + "/device-id", media);
  std::optional<std::string> later;
  again.StartConnectLoginWithDeviceToken("kvo-x", [&](const LoginResult& r) { later = r.localUserId; });
  again.Tick();
  EXPECT_EQ(later, id);
  // The stored secret is not the id others see.
  std::ifstream stored(dirA.path + "/device-id");
  std::string secret;
  stored >> secret;
  EXPECT_EQ(secret.find(id), std::string::npos);
  EXPECT_EQ(std::filesystem::status(dirA.path + "/device-id").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST_F(VoicePlatformTest, JoinResultsAndMembersSeeEachOther) {
  a.signIn();
  b.signIn();
  // Each row changes one field of a join that would otherwise succeed, so the expected code
  // belongs to that field. An unknown room and a wrong token are told apart from parameters that
  // are empty or name another service.
  struct Case {
    std::string room, url, token;
    VoiceResult expected;
  } refused[] = {
      {"m1z0", MemoryVoiceService::kBaseUrl, "stale", VoiceResult::InvalidAuth},
      {"nowhere", MemoryVoiceService::kBaseUrl, "ta", VoiceResult::NotFound},
      {"m1z0", "voice+tls://elsewhere:1", "ta", VoiceResult::InvalidParameters},
      {"m1z0", MemoryVoiceService::kBaseUrl, "", VoiceResult::InvalidParameters},
      {"", MemoryVoiceService::kBaseUrl, "ta", VoiceResult::InvalidParameters},
  };
  for (const auto& c : refused) {
    std::optional<VoiceResult> got;
    a.platform.GetRTCInterface().JoinRoom(joinOptions(a.id(), c.room, c.url, c.token), [&](VoiceResult r) { got = r; });
    for (int i = 0; i < 3 && !got; ++i) a.platform.Tick();
    EXPECT_EQ(got, c.expected) << c.room << " " << c.url << " " << c.token;
  }
  std::optional<VoiceResult> stranger;
  // Room, address and token are all good here; only the user differs from the one signed in on
  // this platform.
  a.platform.GetRTCInterface().JoinRoom(joinOptions("someone-else", "m1z0", MemoryVoiceService::kBaseUrl, "ta"),
                                        [&](VoiceResult r) { stranger = r; });
  a.platform.Tick();
  EXPECT_EQ(stranger, VoiceResult::InvalidUser);
  // Checked after all the refusals: a failed join must not leave a room entry behind.
  EXPECT_TRUE(a.platform.joinedRooms().empty());

  EXPECT_EQ(a.join("m1z0", "ta"), VoiceResult::Success);
  EXPECT_EQ(b.join("m1z0", "tb"), VoiceResult::Success);
  tickAll();
  // a was there first and hears of b's arrival, while b is told of the member already present.
  // Neither is notified of itself.
  EXPECT_EQ(a.statuses, std::vector<std::string>{"+" + b.id()});
  EXPECT_EQ(b.statuses, std::vector<std::string>{"+" + a.id()});

  std::optional<VoiceResult> left;
  b.platform.GetRTCInterface().LeaveRoom(b.id(), "m1z0", [&](VoiceResult r) { left = r; });
  tickAll();
  EXPECT_EQ(left, VoiceResult::Success);
  EXPECT_EQ(a.statuses.back(), "-" + b.id());
  EXPECT_EQ(service.membersOf("m1z0"), std::vector<std::string>{a.id()});
}

TEST_F(VoicePlatformTest, AudioFollowsSendingReceivingAndVolume) {
  a.signIn();
  b.signIn();
  ASSERT_EQ(a.join("m1z0", "ta"), VoiceResult::Success);
  ASSERT_EQ(b.join("m1z0", "tb"), VoiceResult::Success);
  tickAll();

  // This frame is dropped, not queued: later exactly one frame is played, and its payload is that
  // of speak(2).
  a.media.speak(1);
  tickAll();
  EXPECT_TRUE(b.media.played.empty()) << "nothing is sent before sending is enabled";
  a.audio().UpdateSending(a.id(), "m1z0", AudioStatus::Enabled, nullptr);
  a.platform.Tick();
  EXPECT_TRUE(a.media.capturing);
  // 130 lies above the range and is expected to be applied as 100, which the played frame's volume
  // shows below.
  b.audio().UpdateParticipantVolume(b.id(), "m1z0", a.id(), 130.0f, nullptr);
  a.media.speak(2);
  tickAll();
  // The extra round gives a second delivery the chance to show up; the frame has to be played once
  // only.
  tickAll();
  ASSERT_EQ(b.media.played.size(), 1u);
  EXPECT_EQ(b.media.played[0].participantId, a.id());
  // The fake encodes speak(n) as the bytes n, n, so the payload tells which frame arrived.
  EXPECT_EQ(b.media.played[0].opus, (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(b.media.played[0].volume, 100.0f);
  EXPECT_EQ(b.speaking, std::vector<std::string>{"+" + a.id()});
  EXPECT_EQ(a.speaking, std::vector<std::string>{"+" + a.id()});

  // Jumps over the whole hold without a new frame: the end of speech is notified from the passing
  // of time alone.
  clock += kSpeakingHoldMs;
  tickAll();
  EXPECT_EQ(b.speaking.back(), "-" + a.id());

  // Receiving is switched off for one member on b's side only; a goes on sending.
  b.audio().UpdateReceiving(b.id(), "m1z0", a.id(), false, nullptr);
  a.media.speak(3);
  tickAll();
  tickAll();
  EXPECT_EQ(b.media.played.size(), 1u) << "a member not received is not played";

  std::optional<VoiceResult> unknown;
  b.audio().UpdateParticipantVolume(b.id(), "m1z0", "nobody", 10.0f, [&](VoiceResult r) { unknown = r; });
  b.platform.Tick();
  EXPECT_EQ(unknown, VoiceResult::NotFound);
}

TEST_F(VoicePlatformTest, TheEchoRoomPlaysOwnFramesBackWithoutAServer) {
  a.signIn();
  // Cut off before the join, so its success shows that the echo room does not depend on the
  // service.
  service.setReachable(false);
  // The empty token is accepted here because of the echo flag; in an ordinary room it gives
  // InvalidParameters.
  ASSERT_EQ(a.join("echo-1", "", true), VoiceResult::Success);
  a.audio().UpdateSending(a.id(), "echo-1", AudioStatus::Enabled, nullptr);
  a.platform.Tick();
  a.media.speak(7);
  a.platform.Tick();
  ASSERT_EQ(a.media.played.size(), 1u);
  EXPECT_EQ(a.media.played[0].participantId, a.id());
  EXPECT_EQ(a.media.played[0].opus, (std::vector<uint8_t>{7, 7}));
}

TEST_F(VoicePlatformTest, AServiceThatComesBackIsRejoinedAndAStaleTokenLosesTheRoom) {
  a.signIn();
  b.signIn();
  ASSERT_EQ(a.join("m1z0", "ta"), VoiceResult::Success);
  ASSERT_EQ(b.join("m1z0", "tb"), VoiceResult::Success);
  service.setReachable(false);
  // A round while the service is away lets both clients notice the loss before it returns.
  tickAll();
  // The new list replaces the old one, so tb no longer opens the room.
  service.setRoomTokens("m1z0", {"ta"});  // b's token was rotated out meanwhile
  service.setReachable(true);
  tickAll();
  tickAll();
  // An outage that ends in a successful rejoin is not reported as a disconnect. b hears of one
  // only because its rejoin is refused.
  EXPECT_TRUE(a.disconnects.empty());
  EXPECT_EQ(b.disconnects, std::vector<VoiceResult>{VoiceResult::InvalidAuth});
  EXPECT_EQ(service.membersOf("m1z0"), std::vector<std::string>{a.id()});
  EXPECT_EQ(a.platform.joinedRooms(), std::vector<std::string>{"m1z0"});
  EXPECT_TRUE(b.platform.joinedRooms().empty());
}

TEST_F(VoicePlatformTest, SettingsAndDevices) {
  a.signIn();
  auto& rtc = a.platform.GetRTCInterface();
  rtc.SetSetting("DisableEchoCancelation", "False");
  EXPECT_EQ(a.platform.setting("DisableEchoCancelation"), "False");
  // A bad setting throws at the call instead of giving a result code, both for an unknown name and
  // for a value that is not accepted.
  EXPECT_THROW(rtc.SetSetting("DisableEverything", "True"), VoicePlatformError);
  EXPECT_THROW(rtc.SetSetting("DisableAutoGainControl", "maybe"), VoicePlatformError);

  a.media.inputs = {{false, "mic-1", "USB"}, {true, "mic-2", "Built-in"}};
  bool queried = false;
  a.audio().QueryInputDevicesInformation([&](VoiceResult r) { queried = r == VoiceResult::Success; });
  // The device list is a copy taken by the query: it stays empty until the completion has run in
  // Tick.
  EXPECT_EQ(a.audio().GetInputDevicesCount(), 0u);
  a.platform.Tick();
  EXPECT_TRUE(queried);
  ASSERT_EQ(a.audio().GetInputDevicesCount(), 2u);
  EXPECT_EQ(a.audio().CopyInputDeviceInformationByIndex(1)->deviceName, "Built-in");
  // An index equal to the count is already out of range and gives an empty result.
  EXPECT_FALSE(a.audio().CopyInputDeviceInformationByIndex(2));

  std::optional<VoiceResult> picked, missing;
  a.audio().SetInputDeviceSettings(a.id(), "mic-1", true, [&](VoiceResult r) { picked = r; });
  a.audio().SetOutputDeviceSettings(a.id(), "no-such-speaker", [&](VoiceResult r) { missing = r; });
  // A negative volume is raised to 0, the lower end of the range.
  a.audio().SetAudioOutputSettings(a.id(), std::nullopt, -5.0f);
  a.platform.Tick();
  EXPECT_EQ(picked, VoiceResult::Success);
  EXPECT_EQ(a.media.inputDevice, "mic-1");
  EXPECT_EQ(missing, VoiceResult::NotFound);
  EXPECT_EQ(a.media.outputVolume, 0.0f);
}

}  // namespace
}  // namespace kvo::voice
