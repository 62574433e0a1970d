// The game server's voice control over its link to a real murmurd: a grant's token lets its
// holder into the room's channel and nobody else, and a player who left cannot use its old
// token to come back.
#include "voiceplane/VoiceServerLink.h"

#include <gtest/gtest.h>

#include "voice/murmur/VoiceAdmin.h"
#include "voice/support/MurmurProbe.h"
#include "voiceplane/VoiceControl.h"
#include "wire/messages/Voice.h"

namespace kvo::server {
namespace {

namespace v = messages::voice;
using test::MurmurProbe;

class VoiceServerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    voiceServer.start();
    link = std::make_unique<VoiceServerLink>(voiceServer.address(), voiceServer.superUserPassword(), log);
    control = std::make_unique<VoiceControl>(link.get(), log, [this](int32_t to, const ByteArray& p) {
      if (!p.empty() && p[0] == v::S_JOIN_OK) {
        myReader r(ByteArray(p.begin() + 1, p.end()));
        grants[to].read(r);
      }
    });
  }
  void request(int32_t charId, int8_t type, const std::string& puid = {}) {
    myWriter w;
    w.writeByte(type);
    if (type == v::T_REGISTER) w.writeUTF(puid);
    myReader r(w.getData().value_or(ByteArray{}));
    control->onMessage(charId, 3, 1, r);
  }
  // Polls the control plane until the character has a grant.
  bool granted(int32_t charId) {
    const int64_t end = test::steadyNowMs() + 15000;
    while (!grants.contains(charId)) {
      if (test::steadyNowMs() >= end) return false;
      control->poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  ServerLog log;
  murmur::VoiceServerProcess voiceServer;
  std::unique_ptr<VoiceServerLink> link;
  std::unique_ptr<VoiceControl> control;
  std::map<int32_t, messages::VoiceJoinOk> grants;
};

TEST_F(VoiceServerLinkTest, AGrantLetsItsHolderInAndALeaverCannotComeBack) {
  request(1, v::T_REGISTER, "puid-one");
  request(1, v::T_JOIN);
  ASSERT_TRUE(granted(1));
  const auto grant = grants[1];
  EXPECT_EQ(grant.roomId, "kvo-m3-z1");
  const auto address = murmur::parseVoiceServerUrl(grant.baseUrl);
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, voiceServer.address()) << "the base URL pins the voice server's certificate";

  MurmurProbe holder(*address, "puid-one", {grant.token});
  ASSERT_TRUE(holder.waitSynced());
  const auto channel = holder.session->findChannel(0, grant.roomId);
  ASSERT_TRUE(channel);
  EXPECT_TRUE(holder.moveInto(*channel));

  request(2, v::T_TEST);
  ASSERT_TRUE(granted(2));
  MurmurProbe echoHolder(*address, "puid-two", {grants[2].token});
  ASSERT_TRUE(echoHolder.waitSynced());
  EXPECT_FALSE(echoHolder.moveInto(*channel)) << "a token of another room does not open this one";

  // In the root channel, where clients land, nobody may talk.
  MurmurProbe lander(*address, "puid-three");
  ASSERT_TRUE(lander.waitSynced());
  bool speakDenied = false;
  murmur::VoiceAdmin admin(voiceServer.address(), voiceServer.superUserPassword());
  admin.connect();
  const murmur::pb::ACL root = admin.queryAcl(0);
  for (const auto& entry : root.acls()) {
    speakDenied = speakDenied || (!entry.inherited() && entry.group() == "all" && (entry.deny() & murmur::perm::Speak));
  }
  EXPECT_TRUE(speakDenied);

  // Leaving rotates its token out (on the link's thread, which also has to sign in again:
  // the check above took the SuperUser session from it). A newcomer with it stays out.
  request(1, v::T_LEAVE);
  bool refused = false;
  const int64_t end = test::steadyNowMs() + 15000;
  for (int n = 0; !refused && test::steadyNowMs() < end; ++n) {
    MurmurProbe returning(*address, "puid-one-again-" + std::to_string(n), {grant.token});
    ASSERT_TRUE(returning.waitSynced());
    refused = !returning.moveInto(*channel);
  }
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace kvo::server
