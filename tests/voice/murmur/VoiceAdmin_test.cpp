// The game server's admin connection against a real murmurd: rooms that only token holders
// may enter, a silent root channel, certificate checks, and rooms surviving a restart.
#include "voice/murmur/VoiceAdmin.h"

#include <gtest/gtest.h>

#include "voice/support/MurmurProbe.h"

namespace kvo::murmur {
namespace {

using test::MurmurProbe;
using test::sharedVoiceServer;

// Sets up rooms through an admin connection and then tests them from outside with probes, which
// connect like ordinary clients, wait to be synced and try to enter. The fixture signs in a new
// admin for each of its tests, but the server behind it is shared, so the tests use channel names
// of their own to keep out of each other's rooms. The restart test stands apart with its own
// server, because stopping the shared one would disturb the others.
class VoiceAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server().running());
    admin = std::make_unique<VoiceAdmin>(server().address(), server().superUserPassword());
    admin->connect();
  }
  static VoiceServerProcess& server() { return sharedVoiceServer(); }
  std::unique_ptr<VoiceAdmin> admin;
};

TEST_F(VoiceAdminTest, OnlyHoldersOfALiveTokenEnterTheRoom) {
  const uint32_t room = admin->ensureRoomChannel("kvo-test-tokens");
  EXPECT_EQ(admin->ensureRoomChannel("kvo-test-tokens"), room);  // made once
  admin->setRoomTokens(room, {"tok-a", "tok-b"});

  MurmurProbe holder(server().address(), "holder", {"tok-a"});
  MurmurProbe stranger(server().address(), "stranger", {"tok-other"});
  ASSERT_TRUE(holder.waitSynced());
  ASSERT_TRUE(stranger.waitSynced());
  EXPECT_TRUE(holder.moveInto(room));
  EXPECT_FALSE(stranger.moveInto(room));
  // Has to be an ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(stranger.denied.empty());
  // The reason matters: the move was refused for lack of Enter and not for some other cause.
  EXPECT_EQ(stranger.denied.back().permission(), perm::Enter);

  // Rotating keeps a member's token and drops the other: a newcomer with it is refused.
  admin->setRoomTokens(room, {"tok-a", "tok-c"});
  MurmurProbe late(server().address(), "late-b", {"tok-b"});
  ASSERT_TRUE(late.waitSynced());
  EXPECT_FALSE(late.moveInto(room));
  // A session can take a fresh token without reconnecting.
  late.session->setTokens({"tok-c"});
  // The same session was refused a moment ago, so only the new token can explain the success.
  EXPECT_TRUE(late.moveInto(room));
}

TEST_F(VoiceAdminTest, TheRoomAclIsExactlyOursAndTheRootStaysSilent) {
  const uint32_t room = admin->ensureRoomChannel("kvo-test-acl");
  admin->setRoomTokens(room, {"t1"});
  const pb::ACL acl = admin->queryAcl(room);
  // With inheritance off, rules set on the root cannot reach into the room.
  EXPECT_FALSE(acl.inherit_acls());
  int own = 0;
  for (const auto& entry : acl.acls()) {
    // A reply can also list entries that come from the parent, and these must not count as the
    // room's own.
    if (entry.inherited()) continue;
    ++own;
    if (entry.group() == "all") {
      EXPECT_EQ(entry.deny(), perm::Enter | perm::Speak);
    } else {
      // In Murmur a group name starting with # stands for everyone who presents that access token.
      EXPECT_EQ(entry.group(), "#t1");
      EXPECT_EQ(entry.grant(), perm::Traverse | perm::Enter | perm::Speak);
    }
  }
  // One deny for all and one grant for the single token; two tokens would make three.
  EXPECT_EQ(own, 2);

  admin->denySpeakInRoot();
  admin->denySpeakInRoot();  // a second call adds nothing
  int rootDenies = 0;
  const pb::ACL root = admin->queryAcl(0);
  for (const auto& entry : root.acls()) {
    // Tests the Speak bit alone, since the root entry may deny other things as well.
    if (!entry.inherited() && entry.group() == "all" && (entry.deny() & perm::Speak)) ++rootDenies;
  }
  EXPECT_EQ(rootDenies, 1);
}

TEST_F(VoiceAdminTest, AWrongPasswordOrAnUnregisteredUserMakesNoChannel) {
  VoiceAdmin wrong(server().address(), "not-the-password");
  EXPECT_THROW(wrong.connect(), VoiceAdminError);

  MurmurProbe guest(server().address(), "guest-maker");
  ASSERT_TRUE(guest.waitSynced());
  pb::ChannelState create;
  create.set_parent(0);
  create.set_name("kvo-guest-room");
  guest.session->send(ControlType::ChannelState, create);
  // The denial is awaited first, because a missing channel could otherwise just mean that the
  // server had not answered yet.
  EXPECT_TRUE(guest.pollUntil([&] { return !guest.denied.empty(); }));
  EXPECT_FALSE(guest.session->findChannel(0, "kvo-guest-room"));
}

TEST_F(VoiceAdminTest, TheCertificateIsCheckedNeverTakenBlindly) {
  VoiceServerAddress wrongPin = server().address();
  wrongPin.pinSha256 = std::string(64, '0');
  MurmurProbe pinned(wrongPin, "pinned");
  EXPECT_TRUE(pinned.pollUntil([&] { return pinned.closedReason.has_value(); }));
  EXPECT_FALSE(pinned.session->synced());

  VoiceServerAddress byCa = server().address();
  // Without a pin the certificate has to be vouched for by a known authority, and the test
  // server's is not.
  byCa.pinSha256.clear();
  MurmurProbe untrusted(byCa, "untrusted");
  EXPECT_TRUE(untrusted.pollUntil([&] { return untrusted.closedReason.has_value(); }));
  EXPECT_FALSE(untrusted.session->synced());

  ControlChannelOptions trusting;
  // The address is the one just refused; the extra CA file is all that changes.
  trusting.extraCaFile = server().certificateFile();
  MurmurProbe trusted(byCa, "trusted", {}, trusting);
  EXPECT_TRUE(trusted.waitSynced()) << trusted.closedReason.value_or("");
}

TEST(VoiceServerRestart, RoomsAndTokensSurviveAndTheSamePortComesBack) {
  VoiceServerProcess own;
  own.start();
  uint32_t room = 0;
  {
    VoiceAdmin admin(own.address(), own.superUserPassword());
    admin.connect();
    room = admin.ensureRoomChannel("kvo-restart");
    admin.setRoomTokens(room, {"keep"});
  }
  MurmurProbe before(own.address(), "before", {"keep"});
  ASSERT_TRUE(before.waitSynced());
  const int port = own.port();
  own.stop();
  // The old connection must be seen to close before the restart, which shows that the server
  // really went away.
  EXPECT_TRUE(before.pollUntil([&] { return before.closedReason.has_value(); }));
  own.start();
  EXPECT_EQ(own.port(), port);
  MurmurProbe after(own.address(), "after", {"keep"});
  ASSERT_TRUE(after.waitSynced());
  // The channel keeps its id as well as its name, so an id remembered from before the restart
  // still fits.
  ASSERT_EQ(after.session->findChannel(0, "kvo-restart"), room);
  // No admin has signed in since the restart, so the token rule must come from what the server
  // stored.
  EXPECT_TRUE(after.moveInto(room));
}

}  // namespace
}  // namespace kvo::murmur
