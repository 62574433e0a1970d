// The voice platform on a real murmurd: two clients in a token room hear each other under
// their product user ids, a token for another room is refused with InvalidAuth, and a voice
// server that goes away and comes back is rejoined inside the platform.
#include "voice/platform/MurmurVoicePlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "voice/murmur/VoiceAdmin.h"
#include "voice/support/FakeVoiceMedia.h"
#include "voice/support/MurmurProbe.h"

namespace kvo::voice {
namespace {

using test::FakeVoiceMedia;

// Ticks until pred holds or the (generous) deadline passes.
template <typename Pred>
bool tickUntil(std::initializer_list<IVoicePlatform*> platforms, Pred pred, int timeoutMs = 15000) {
  // A steady clock, so a change of the system time cannot shorten or stretch the wait.
  const int64_t end = test::steadyNowMs() + timeoutMs;
  // The condition is tested before the deadline, so one met by the last round of ticks still
  // counts, and one that already holds returns without ticking.
  while (!pred()) {
    if (test::steadyNowMs() >= end) return false;
    // All listed platforms are ticked, because what one client waits for may depend on the other
    // making progress.
    for (auto* p : platforms) p->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One player with a real platform and fake media. The device-id file lies in the client's own
// directory, and the tests give two clients different directories so that they log in as different
// users.
struct Client {
  explicit Client(const std::string& dir) : platform(dir + "/device-id", media) {
    platform.GetConnectInterface().CreateDeviceId("test", nullptr);
    platform.StartConnectLoginWithDeviceToken("kvo-test", nullptr);
    platform.Tick();
    platform.Tick();
    // Read once, after the two ticks, so it stays empty if the login has not finished by then.
    id = platform.GetLocalUserId().value_or("");
  }

  // Starts a join and registers the notifications; the result lands in joinResult.
  void join(const std::string& url, const std::string& room, const std::string& token) {
    auto& rtc = platform.GetRTCInterface();
    // Registered before JoinRoom, so that members reported during the join are not missed.
    rtc.AddNotifyParticipantStatusChanged(id, room, [this](const ParticipantStatusInfo& i) {
      if (i.status == ParticipantStatus::Joined) {
        members.insert(i.participantId);
      } else {
        // Any status other than Joined counts as gone.
        members.erase(i.participantId);
      }
    });
    rtc.AddNotifyDisconnected(id, room, [this](const DisconnectedInfo& i) { lost = i.resultCode; });
    JoinRoomOptions options;
    options.localUserId = id;
    options.roomName = room;
    options.clientBaseUrl = url;
    options.participantToken = token;
    // Clears the answer of an earlier join. Otherwise a wait after a second join would end at once
    // on the old result.
    joinResult.reset();
    rtc.JoinRoom(options, [this](VoiceResult r) { joinResult = r; });
  }
  void send(const std::string& room) {
    platform.GetRTCInterface().GetAudioInterface().UpdateSending(id, room, AudioStatus::Enabled, nullptr);
  }
  bool heard(const std::string& from, uint8_t tag) const {
    for (const auto& p : media.played) {
      // Both the sender and the exact payload must match: tag 9 means the two bytes 9, 9.
      if (p.participantId == from && p.opus == std::vector<uint8_t>{tag, tag}) return true;
    }
    return false;
  }

  // Declared before the platform, which is built with a reference to it and must be destroyed
  // first.
  FakeVoiceMedia media;
  MurmurVoicePlatform platform;
  std::string id;
  std::optional<VoiceResult> joinResult;
  // Set only by the disconnected notification; empty means the platform never reported the room as
  // lost.
  std::optional<VoiceResult> lost;
  std::set<std::string> members;
};

class MurmurVoicePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs at the same time out of each other's directories.
    dir = std::filesystem::temp_directory_path() / ("kvo-murmurplat-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/b");
    server.start();
    // Taken once after the start and not renewed later, so a restarted server has to come back at
    // the same address.
    url = murmur::formatVoiceServerUrl(server.address());
    admin = std::make_unique<murmur::VoiceAdmin>(server.address(), server.superUserPassword());
    admin->connect();
    room = admin->ensureRoomChannel("m5z1");
    admin->setRoomTokens(room, {"tok-a", "tok-b"});
    admin->ensureRoomChannel("m6z0");  // born closed: no token lets anyone in
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  murmur::VoiceServerProcess server;
  std::string dir, url;
  std::unique_ptr<murmur::VoiceAdmin> admin;
  uint32_t room = 0;
};

TEST_F(MurmurVoicePlatformTest, MembersSeeAndHearEachOtherByProductUserId) {
  Client a(dir + "/a"), b(dir + "/b");
  ASSERT_EQ(a.id.size(), 32u);
  ASSERT_NE(a.id, b.id);
  a.join(url, "m5z1", "tok-a");
  b.join(url, "m5z1", "tok-b");
  ASSERT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return a.joinResult && b.joinResult; }));
  EXPECT_EQ(a.joinResult, VoiceResult::Success);
  EXPECT_EQ(b.joinResult, VoiceResult::Success);
  // Waited for separately, since a successful join does not yet mean that the other member has
  // been reported.
  EXPECT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return a.members.contains(b.id) && b.members.contains(a.id); }));
  // The admin's own connection learns of the joins a little later than the members do.
  EXPECT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return admin->usersIn(room).size() == 2u; }))
      << admin->usersIn(room).size();

  a.send("m5z1");
  ASSERT_TRUE(tickUntil({&a.platform, &b.platform}, [&] {
    // Speaks again on every poll, so the test does not depend on the first frame getting through.
    a.media.speak(9);
    return b.heard(a.id, 9);
  }));
  EXPECT_FALSE(a.heard(a.id, 9)) << "the server does not echo outside the echo room";
}

TEST_F(MurmurVoicePlatformTest, ATokenOfAnotherRoomOrAWrongPinIsRefused) {
  Client a(dir + "/a");
  a.join(url, "m6z0", "tok-a");  // m6z0 lets nobody in
  ASSERT_TRUE(tickUntil({&a.platform}, [&] { return a.joinResult.has_value(); }));
  EXPECT_EQ(a.joinResult, VoiceResult::InvalidAuth);
  // A refused join must not leave the room in the platform's list.
  EXPECT_TRUE(a.platform.joinedRooms().empty());

  a.join(url, "no-such-room", "tok-a");
  ASSERT_TRUE(tickUntil({&a.platform}, [&] { return a.joinResult.has_value(); }));
  EXPECT_EQ(a.joinResult, VoiceResult::NotFound);

  murmur::VoiceServerAddress forged = server.address();
  // 64 characters is the length of a SHA-256 digest in hex, so the pin is well formed but does not
  // match the server. The connection fails before room or token matter, although both are valid
  // here.
  forged.pinSha256 = std::string(64, 'e');
  a.join(murmur::formatVoiceServerUrl(forged), "m5z1", "tok-a");
  ASSERT_TRUE(tickUntil({&a.platform}, [&] { return a.joinResult.has_value(); }));
  EXPECT_EQ(a.joinResult, VoiceResult::NoConnection);
}

TEST_F(MurmurVoicePlatformTest, AServerThatComesBackIsRejoinedAndARotatedTokenLosesTheRoom) {
  Client a(dir + "/a"), b(dir + "/b");
  a.join(url, "m5z1", "tok-a");
  b.join(url, "m5z1", "tok-b");
  ASSERT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return a.joinResult && b.joinResult; }));
  ASSERT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return a.members.contains(b.id); }));

  // b's token is rotated out; members inside stay, but b will not get back in.
  admin->setRoomTokens(room, {"tok-a"});
  // The admin is connected to this server, so it is dropped before the stop and built anew after
  // the start.
  admin.reset();
  server.stop();
  // During the outage the members are reported as gone, while lost stays empty for a client that
  // gets back in.
  ASSERT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return a.members.empty() && b.members.empty(); }));
  server.start();
  admin = std::make_unique<murmur::VoiceAdmin>(server.address(), server.superUserPassword());
  admin->connect();

  // Twice the usual time, as the platform first has to reconnect and then be refused.
  EXPECT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return b.lost.has_value(); }, 30000));
  EXPECT_EQ(b.lost, VoiceResult::InvalidAuth);
  // One user means that a is back inside and b is not.
  EXPECT_TRUE(tickUntil({&a.platform, &b.platform}, [&] { return admin->usersIn(room).size() == 1; }, 30000));
  EXPECT_FALSE(a.lost);
  EXPECT_EQ(a.platform.joinedRooms(), std::vector<std::string>{"m5z1"});
}

}  // namespace
}  // namespace kvo::voice
