// What one client may cost the server, without sockets and on a manual clock: its requests
// against its limits, its unsent output against its cap and the shared budget, how long it
// may stay without logging in, and how many players a zone takes.
#include <gtest/gtest.h>

#include <algorithm>

#include "TokenBucket.h"
#include "World.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

using messages::MoveRequest;

TEST(TokenBucket, SpendsItsBurstThenRefillsAtItsRate) {
  TokenBucket b(3, 2);  // 3 at once, 2 a second
  int taken = 0;
  while (b.take(1000)) ++taken;
  EXPECT_EQ(taken, 3);
  EXPECT_FALSE(b.take(1400)) << "0.8 of a token";
  EXPECT_TRUE(b.take(1500));
  EXPECT_FALSE(b.take(1500));
  // A long pause fills it to its burst, no further.
  taken = 0;
  while (b.take(100000)) ++taken;
  EXPECT_EQ(taken, 3);
  // A clock that goes back refills nothing.
  EXPECT_FALSE(b.take(50000));
  EXPECT_TRUE(b.take(50500));
}

int countOf(const std::vector<Frame>& frames, int8_t command) {
  return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.command == command; }));
}

ServerConfig limitsConfig() {
  ServerConfig config = test::testConfig({});  // accounts in memory
  config.zoneCapacity = 2;
  return config;
}

class LimitsTest : public ::testing::Test {
 protected:
  // A connection that did its key exchange.
  std::unique_ptr<test::LinkDriver> connect() {
    auto d = harness.driver(++links);
    d->exchangeKeys();
    return d;
  }
  // A new guest with a new character on its first map; what it was sent is taken.
  std::unique_ptr<test::LinkDriver> player(const std::string& name) {
    auto d = connect();
    entered.push_back(d->enterAsNewGuest(name));
    d->receive();
    return d;
  }
  void chat(test::LinkDriver& d, const std::string& line) {
    myWriter w;
    w.writeUTF(line);
    d.send(cmd::toServer::CHAT, *w.getData());
  }

  test::WorldHarness harness{limitsConfig()};
  ServerConfig& config = harness.config;
  World& world = harness.world;
  int64_t& now = harness.now;
  uint64_t links = 0;
  std::vector<test::Entered> entered;
};

TEST_F(LimitsTest, ChatBeyondItsLimitIsRefusedWithOneNotice) {
  auto speaker = player("Người Nói Nhiều");
  auto listener = player("Người Nghe");
  for (int i = 0; i < 30; ++i) chat(*speaker, "câu " + std::to_string(i));
  const auto heard = listener->receive();
  const auto told = speaker->receive();
  EXPECT_EQ(countOf(heard, cmd::toClient::CHAT), 10) << "the burst, then nothing";
  EXPECT_EQ(countOf(told, cmd::toClient::CHAT), 10);
  EXPECT_EQ(countOf(told, cmd::toClient::INFO), 1) << "one notice for the whole burst";
  EXPECT_FALSE(speaker->link().closing());
  now += 1000;  // two more lines a second
  for (int i = 0; i < 5; ++i) chat(*speaker, "sau đó");
  EXPECT_EQ(countOf(listener->receive(), cmd::toClient::CHAT), 2);
  EXPECT_EQ(countOf(speaker->receive(), cmd::toClient::INFO), 1) << "a new burst, a new notice";
}

TEST_F(LimitsTest, MovesBeyondTheirLimitWaitAndTheLatestPositionStillGoesOut) {
  auto walker = player("Kẻ Chạy Nhanh");
  auto watcher = player("Kẻ Đứng Nhìn");
  const int16_t y = entered.front().map.info.cy;
  for (int i = 0; i < 300; ++i) walker->send(cmd::toServer::CHAR_MOVE, messages::encode(MoveRequest{0, static_cast<int16_t>(100 + i), y}));
  auto seen = watcher->receive();
  EXPECT_EQ(countOf(seen, cmd::toClient::CHAR_MOVE), 120) << "the burst";
  EXPECT_FALSE(walker->link().closing()) << "fast moves are no reason to drop anyone";
  harness.tick(now);
  EXPECT_TRUE(watcher->receive().empty()) << "no token yet";
  now += 100;
  harness.tick(now);
  seen = watcher->receive();
  ASSERT_EQ(countOf(seen, cmd::toClient::CHAR_MOVE), 1);
  const auto last = messages::decodeWhole<messages::CharacterMove>(seen.back().payload);
  EXPECT_EQ(last.x, 100 + 299) << "the position it stopped at";
  now += 1000;
  harness.tick(now);
  EXPECT_TRUE(watcher->receive().empty()) << "sent once";
}

TEST_F(LimitsTest, AClientThatKeepsFloodingRunsOutOfPatience) {
  auto d = connect();
  const ByteArray ping{cmd::toServer::notLogin::PING};
  int sent = 0;
  while (!d->link().closing() && sent < 5000) {
    d->send(cmd::NOT_LOGIN, ping);
    ++sent;
  }
  EXPECT_EQ(countOf(d->receive(), cmd::NOT_LOGIN), 200) << "the burst was answered";
  EXPECT_EQ(sent, 200 + 1000 + 1) << "dropped once a thousand were refused";
}

TEST_F(LimitsTest, AClientThatFallsBehindIsDropped) {
  config.maxPendingOutput = 4096;
  auto d = connect();
  const ByteArray ping{cmd::toServer::notLogin::PING};
  // Each pong waits: nothing takes the link's output.
  for (int i = 0; i < 5000 && !d->link().closing(); ++i) {
    now += 20;  // within the request limit
    d->send(cmd::NOT_LOGIN, ping);
  }
  EXPECT_TRUE(d->link().closing());
  EXPECT_LE(d->link().pendingBytes(), 4096u + 64);
}

TEST_F(LimitsTest, WhenTheBudgetIsSpentTheLinksFarBehindGo) {
  OutputBudget budget{32u << 10};
  auto reader = connect(), laggard = connect();
  reader->link().shareBudget(budget);
  laggard->link().shareBudget(budget);
  const ByteArray ping{cmd::toServer::notLogin::PING};
  // The laggard's pongs pile up while the reader takes its own.
  for (int i = 0; i < 150 && !laggard->link().closing(); ++i) {
    laggard->send(cmd::NOT_LOGIN, ByteArray{cmd::toServer::notLogin::PING});
    now += 250;  // within the request limit
    reader->send(cmd::NOT_LOGIN, ping);
    reader->receive();
  }
  EXPECT_FALSE(laggard->link().closing()) << "within the budget";
  budget.limit = 1024;
  // More than the slack a spent budget allows, then one more message.
  while (laggard->link().pendingBytes() <= (16u << 10) && !laggard->link().closing()) {
    now += 250;
    laggard->send(cmd::NOT_LOGIN, ping);
  }
  now += 250;
  laggard->send(cmd::NOT_LOGIN, ping);
  EXPECT_TRUE(laggard->link().closing());
  reader->send(cmd::NOT_LOGIN, ping);
  EXPECT_EQ(countOf(reader->receive(), cmd::NOT_LOGIN), 1) << "a client that keeps up stays";
  EXPECT_FALSE(reader->link().closing());
  laggard.reset();
  EXPECT_EQ(budget.used, 0u) << "a closed link gives its share back";
}

TEST_F(LimitsTest, AConnectionThatNeverLogsInGetsMinutesNotForever) {
  auto idle = connect();
  auto playing = player("Người Chơi Lâu");
  const ByteArray ping{cmd::toServer::notLogin::PING};
  // Pings keep a connection from going silent; they do not log it in.
  for (now = 0; now <= config.loginTimeoutMs; now += 3000) {
    for (auto* d : {idle.get(), playing.get()}) {
      d->setClock(now);
      d->send(cmd::NOT_LOGIN, ping);
      d->link().checkTimeouts(now);
    }
  }
  EXPECT_FALSE(idle->link().closing()) << "dropped before its time";
  idle->link().checkTimeouts(config.loginTimeoutMs + 10);
  playing->link().checkTimeouts(config.loginTimeoutMs + 10);
  EXPECT_TRUE(idle->link().closing());
  EXPECT_FALSE(playing->link().closing()) << "a player who logged in has no such limit";
}

TEST_F(LimitsTest, AFullZoneSendsPlayersToAnotherAndMoreZonesOpen) {
  std::vector<std::unique_ptr<test::LinkDriver>> crowd;
  for (int i = 0; i < 7; ++i) crowd.push_back(player("Người Số " + std::to_string(i + 1)));
  std::vector<int> zones;
  for (const auto& e : entered) zones.push_back(e.map.zoneID);
  // Two to a zone; the map's three zones full, a fourth opened.
  EXPECT_EQ(zones, (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
  const int mapId = entered.front().map.mapID;
  EXPECT_EQ(world.zonesOf(mapId), 4);

  auto& last = *crowd.back();
  last.send(cmd::toServer::CHANGE_ZONE, ByteArray{0});
  const auto answer = last.receive();
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].command, cmd::toClient::INFO) << "zone 0 is full";
  ASSERT_EQ(answer[1].command, cmd::toClient::OPEN_ZONE_LIST) << "and the others are offered";
  const auto list = messages::decodeWhole<messages::ZoneList>(answer[1].payload);
  ASSERT_EQ(list.zones.size(), 4u);
  EXPECT_EQ(list.zones[3].players, 1);
  EXPECT_EQ(list.zones[3].capacity, 2);
  EXPECT_EQ(world.playersIn(mapId, 0), 2u) << "nobody squeezed in";

  // "Any other zone" with every other one full opens a new one.
  crowd[0]->receive();
  crowd[0]->send(cmd::toServer::CHANGE_ZONE, ByteArray{-1});
  const auto moved = crowd[0]->receive();
  const auto entry = std::find_if(moved.begin(), moved.end(), [](const Frame& f) { return f.command == cmd::toClient::MAP_ENTRY; });
  ASSERT_NE(entry, moved.end());
  EXPECT_EQ(test::parseMapEntry(*entry).zoneID, 3) << "the fourth zone had room";
  EXPECT_EQ(world.playersIn(mapId, 3), 2u);
}

}  // namespace
}  // namespace kvo::server
