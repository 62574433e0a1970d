// One connection above its socket: the key exchange, the scrambled frames that follow, and
// the drops for a broken stream.
#include <gtest/gtest.h>

#include "World.h"
#include "server/client/LinkDriver.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/Framing.h"

namespace kvo::server {
namespace {

ServerConfig linkConfig() {
  ServerConfig config = test::testConfig({});  // accounts in memory
  config.keyTimeoutMs = 100;
  config.idleTimeoutMs = 1000;
  return config;
}

class LinkTest : public ::testing::Test {
 protected:
  test::WorldHarness harness{linkConfig()};
  const ServerConfig& config = harness.config;
  const ServerLog& log = harness.log;
  World& world = harness.world;
};

TEST_F(LinkTest, KeyMessageTravelsPlainAndEverythingAfterItScrambled) {
  test::LinkDriver d(1, config, log, world);
  const uint8_t request[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
  d.link().received(request, 1);
  const auto out = d.link().pendingOutput();
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(static_cast<int8_t>(out[0]), cmd::GET_KEY);  // unscrambled command byte
  const int length = out[1] << 8 | out[2];
  const int keyLength = static_cast<int8_t>(out[3]);
  EXPECT_GE(keyLength, 1);
  EXPECT_LE(keyLength, 127);
  EXPECT_EQ(out.size(), static_cast<size_t>(3 + length));
  d.receive();
  // A ping after the key is answered, which only works when both sides scramble alike.
  d.send(cmd::NOT_LOGIN, ByteArray{toServer::notLogin::PING});
  const auto frames = d.receive();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, cmd::NOT_LOGIN);
  EXPECT_EQ(frames[0].payload, ByteArray{toClient::notLogin::PONG});
  EXPECT_TRUE(d.link().keyed());
  EXPECT_FALSE(d.link().closing());
}

TEST_F(LinkTest, TimeOutsDropSilentClients) {
  test::LinkDriver waiting(1, config, log, world);
  waiting.link().checkTimeouts(50);
  EXPECT_FALSE(waiting.link().closing());
  waiting.link().checkTimeouts(150);
  EXPECT_TRUE(waiting.link().closing()) << "no key request in time";

  test::LinkDriver keyed(2, config, log, world);
  keyed.exchangeKeys();
  keyed.link().checkTimeouts(900);
  EXPECT_FALSE(keyed.link().closing());
  keyed.link().checkTimeouts(1200);
  EXPECT_TRUE(keyed.link().closing()) << "silent after the key";
}

TEST_F(LinkTest, AnOversizedRequestDropsTheLink) {
  test::LinkDriver d(1, config, log, world);
  d.exchangeKeys();
  d.send(toServer::CHAT, ByteArray(20000, 'a'));  // far more than any request holds
  EXPECT_TRUE(d.link().closing());
  const size_t before = d.link().pendingOutput().size();
  d.send(cmd::NOT_LOGIN, ByteArray{toServer::notLogin::PING});
  EXPECT_EQ(d.link().pendingOutput().size(), before) << "a dropped link answers nothing";
}

}  // namespace
}  // namespace kvo::server
