// One connection above its socket: the key exchange, the scrambled frames that follow, the
// drops for a broken stream, and when its output is written.
#include <gtest/gtest.h>

#include "World.h"
#include "server/client/LinkDriver.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/Framing.h"
#include "wire/messages/Login.h"
#include "wire/messages/Play.h"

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

void sendUnasked(ClientLink& link, int8_t n) { link.send(toClient::INFO, ByteArray{0, 1, n}); }

// Writes unasked output at `t` while the link lets it go at once; returns how many writes
// went before the pace held the output back (100: it never did).
int spendPace(test::LinkDriver& d, int64_t t) {
  ClientLink& link = d.link();
  int atOnce = 0;
  for (sendUnasked(link, 0); atOnce < 100 && link.outputDueAt(t) == t; sendUnasked(link, 0)) {
    link.writing(t);
    d.receive();
    ++atOnce;
  }
  return atOnce;
}

// Output the client did not ask for (what others in its zone do) goes at once while the link
// has writes to spare, then gathers and leaves once per send interval. The answer to the
// client's request never waits for the pace, and takes what had gathered with it.
TEST_F(LinkTest, OnlyUnaskedOutputWaitsForThePace) {
  ASSERT_GT(config.sendIntervalMs, 0);
  const int64_t interval = config.sendIntervalMs, t = 1000;
  auto d = harness.driver(1);
  ClientLink& link = d->link();
  d->exchangeKeys();
  const messages::MapEntry map = d->enterAsNewGuest("Người Thử").map;
  EXPECT_EQ(link.outputDueAt(t), t) << "the answers of the entry";
  link.writing(t);
  d->receive();

  const int atOnce = spendPace(*d, t);
  EXPECT_GT(atOnce, 0) << "a quiet link writes at once";
  ASSERT_LT(atOnce, 100) << "a busy link is never paced";
  const int64_t due = link.outputDueAt(t);
  EXPECT_GT(due, t);
  EXPECT_LE(due, t + interval + 1);
  sendUnasked(link, 1);  // gathers with the one waiting
  d->setClock(t - 1);    // the client's input arrives at t
  d->send(toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, 120, map.info.cy}));
  EXPECT_EQ(link.outputDueAt(t), due) << "a move has no answer to hurry";

  d->send(cmd::NOT_LOGIN, ByteArray{toServer::notLogin::PING});
  EXPECT_EQ(link.outputDueAt(t), t) << "an answer waited for the pace";
  link.writing(t);
  const auto frames = d->receive();
  ASSERT_EQ(frames.size(), 3u) << "one write";
  EXPECT_EQ(frames[0].payload, (ByteArray{0, 1, 0}));
  EXPECT_EQ(frames[1].payload, (ByteArray{0, 1, 1}));
  EXPECT_EQ(frames[2].command, cmd::NOT_LOGIN);

  sendUnasked(link, 2);
  EXPECT_GT(link.outputDueAt(t), t) << "the answer's write counted against the pace";
  EXPECT_EQ(link.outputDueAt(t + 2 * interval), t + 2 * interval) << "a link quiet for a while writes at once";
  sendUnasked(link, 3);
  link.drop("test");
  EXPECT_EQ(link.outputDueAt(t), t) << "a dropped link's last bytes wait";
}

// Answers made outside the request are answers too: a new guest's name once its account is
// saved (it comes back from the database writer), and work the world held back to a later
// tick (a throttled login's turn).
TEST_F(LinkTest, AnswersThatComeBackLaterDoNotWaitForThePace) {
  const int64_t t = harness.now;
  auto d = harness.driver(1);
  ClientLink& link = d->link();
  d->exchangeKeys();
  ASSERT_LT(spendPace(*d, t), 100);
  d->setClock(t - 1);
  d->send(toServer::GUEST_LOGIN, messages::encode(messages::GuestLogin{""}));
  ASSERT_GT(link.outputDueAt(t), t) << "the guest's account was saved within the request";
  harness.settle();
  EXPECT_EQ(link.outputDueAt(t), t) << "the saved guest's name waited for the pace";
  link.writing(t);
  const auto frames = d->receive();
  ASSERT_EQ(frames.size(), 2u) << "one write";
  EXPECT_EQ(frames[1].command, toClient::GUEST_ACCOUNT);

  ASSERT_LT(spendPace(*d, t), 100);
  const int64_t later = t + 1;
  world.runAt(later, [&] { link.send(toClient::INFO, ByteArray{0, 1, 'h'}); });
  ASSERT_GT(link.outputDueAt(later), later);
  harness.tick(later);
  EXPECT_EQ(link.outputDueAt(later), later) << "the held answer waited for the pace";
}

}  // namespace
}  // namespace kvo::server
