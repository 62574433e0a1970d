// Voice end to end: kovara-server as the control plane, a real murmurd for the rooms, and
// two players, each a raw game connection carrying the client's own voice classes (start-up,
// sign-in, registration, auto-join, the room and its member table) on the real platform.
#include <gtest/gtest.h>

#include <thread>

#include "GameServer.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceConst.h"
#include "voice/murmur/VoiceAdmin.h"
#include "voice/murmur/VoiceServerProcess.h"
#include "voice/platform/MurmurVoicePlatform.h"
#include "voice/support/FakeVoiceMedia.h"
#include "voice/support/MurmurProbe.h"
#include "voice/support/VoiceTestGame.h"

namespace kvo {
namespace {

using test::TestClient;

// One player: its game connection, seen by the voice classes as the game they serve.
class VoicePlayer : public test::VoiceTestGame {
 public:
  VoicePlayer(int port, const std::string& name, const std::filesystem::path& dir)
      : conn_(test::Wire::Tcp, port),
        boot_(*this, hooks, [this, dir] {
          return std::make_unique<voice::MurmurVoicePlatform>((dir / "device-id").string(), media);
        }) {
    // Signed in first, so the registration goes out right after the login request, before
    // any character is on a map, as on a client whose sign-in was quick.
    boot_.auth().Startup();
    for (int i = 0; i < 200 && !boot_.auth().Ready(); ++i) boot_.update(0.05f);
    test::loginAsGuest(conn_);
    boot_.net().onLoginSent();
    const auto entered = test::createAndEnter(conn_, name, 0);
    charId = entered.charId;
    map = entered.map.mapID;
    zone = entered.map.zoneID;
  }

  void sendMessage(Message message) override {
    const ByteArray data = message.getData().value_or(ByteArray{});
    conn_.send(message.command, data);
  }
  void changeZone(int8_t to) { conn_.send(cmd::toServer::CHANGE_ZONE, ByteArray{to}); }

  // One frame: what the server sent, then the voice driver.
  void frame(float dt) {
    while (auto f = conn_.next(1)) {  // 1 ms: a wait of 0 reads nothing
      if (f->command == VoiceConst::CMD) {
        Message msg(f->command, f->payload);
        boot_.net().onServerVoice(msg);
      } else if (f->command == cmd::toClient::MAP_ENTRY) {
        const auto entry = test::parseMapEntry(*f);
        map = entry.mapID;
        zone = entry.zoneID;
      }
    }
    boot_.update(dt);
  }

  VoiceRoom& room() { return boot_.room(); }
  // What the voice classes logged and reported, for a failure message.
  std::string story() const {
    std::string text;
    for (const auto& l : logs) text += l + "\n";
    for (const auto& l : warnings) text += "warning: " + l + "\n";
    for (const auto& f : hooks.failures) text += "failure: " + f + "\n";
    return text;
  }
  const std::string& puid() { return boot_.auth().Puid(); }

  int32_t charId = 0;
  test::VoiceTestHooks hooks;
  test::FakeVoiceMedia media;

 private:
  TestClient conn_;
  VoiceBootstrap boot_;
};

class VoiceEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = test::freshDataDir("voice-e2e");
    voiceServer.start();
    auto config = test::testConfig(dataDir);
    config.voiceServer = murmur::formatVoiceServerUrl(voiceServer.address());
    config.voiceAdminPassword = voiceServer.superUserPassword();
    port = server.start(config).tcp;
  }
  void TearDown() override {
    server.stop();
    std::filesystem::remove_all(dataDir);
  }
  // Frames of 50 ms for both players until done() holds (a real-time deadline bounds a hang).
  bool run(VoicePlayer& a, VoicePlayer& b, const std::function<bool()>& done, int maxMs = 30000) {
    const int64_t end = test::steadyNowMs() + maxMs;
    while (!done()) {
      if (test::steadyNowMs() >= end) return false;
      a.frame(0.05f);
      b.frame(0.05f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  std::vector<std::string> usersIn(const std::string& room) {
    murmur::VoiceAdmin admin(voiceServer.address(), voiceServer.superUserPassword());
    admin.connect();
    const auto channel = admin.findRoomChannel(room);
    return channel ? admin.usersIn(*channel) : std::vector<std::string>{};
  }

  std::filesystem::path dataDir;
  murmur::VoiceServerProcess voiceServer;
  server::GameServer server;
  int port = 0;
};

TEST_F(VoiceEndToEnd, PlayersOfAZoneShareARoomFollowZoneChangesAndSurviveARestart) {
  VoicePlayer a(port, "Chị Lan Hát", dataDir / "a");
  VoicePlayer b(port, "Anh Minh Nghe", dataDir / "b");
  ASSERT_EQ(a.map, b.map);
  ASSERT_EQ(a.zone, b.zone);
  a.hooks.setMicActive(true);

  // Sign-in, registration and the auto-join bring both into the zone's room.
  ASSERT_TRUE(run(a, b, [&] {
    return a.room().inRoom() && b.room().inRoom() && a.room().hasMember(b.charId) && b.room().hasMember(a.charId) &&
           b.room().memberMicState(a.charId) == VoiceConst::MIC_ACTIVE &&
           a.room().memberMicState(b.charId) == VoiceConst::MIC_MUTED;
  })) << a.story();
  const std::string roomId = a.room().roomId;
  EXPECT_EQ(roomId, "kvo-m" + std::to_string(a.map) + "-z" + std::to_string(a.zone));
  EXPECT_EQ(b.room().puidOf(a.charId), a.puid());
  EXPECT_EQ(a.room().puidOf(b.charId), b.puid());
  auto inside = usersIn(roomId);
  std::sort(inside.begin(), inside.end());
  std::vector<std::string> both{a.puid(), b.puid()};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(inside, both) << "both are in the room's channel on the voice server";

  // b moves to another zone: both tables follow, and b joins the other zone's room.
  b.changeZone(static_cast<int8_t>(b.zone + 1));
  ASSERT_TRUE(run(a, b, [&] {
    return !a.room().hasMember(b.charId) && b.room().inRoom() && b.room().roomId != roomId &&
           !b.room().hasMember(a.charId) && b.room().hasMember(b.charId);
  }));
  EXPECT_EQ(usersIn(roomId), std::vector<std::string>{a.puid()});

  // The voice server goes away and comes back: the platform signs in again and moves back,
  // without a leave or a new grant above it.
  const std::string bRoom = b.room().roomId;
  voiceServer.stop();
  run(a, b, [] { return false; }, 1500);
  voiceServer.start();
  ASSERT_TRUE(run(a, b, [&] {
    return usersIn(roomId) == std::vector<std::string>{a.puid()} && usersIn(bRoom) == std::vector<std::string>{b.puid()};
  }, 45000));
  EXPECT_EQ(a.room().roomId, roomId);
  EXPECT_TRUE(a.hooks.failures.empty());
  EXPECT_TRUE(b.hooks.failures.empty());
}

TEST(VoiceLocalServer, TheInProcessServerRunsItsOwnVoiceServerWhenInstalled) {
  const auto dir = test::freshDataDir("voice-local");
  {
    server::GameServer server;
    auto config = test::testConfig(dir);
    config.localVoiceServer = true;
    server.start(config);
    EXPECT_TRUE(murmur::parseVoiceServerUrl(server.voiceServer())) << server.voiceServer();
    EXPECT_FALSE(murmur::parseVoiceServerUrl(server.voiceServer())->pinSha256.empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvo
