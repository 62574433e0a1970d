// 200 clients at once log in, enter maps and move; each receives every arrival and move of
// the players in its map and zone, and nothing from anywhere else.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <mutex>
#include <thread>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"

namespace kvo::test {
namespace {

constexpr int CLIENTS = 200;
constexpr int MOVES = 5;

struct Seen {
  int32_t id = 0;
  int mapId = 0, zone = 0;
  std::map<int32_t, int> moves;  // mover -> moves received
  std::string error;
};

class LoadTest : public ServerTest {};

TEST_F(LoadTest, TwoHundredClientsGetEveryBroadcast) {
  config.logLevel = server::LogLevel::Error;
  startServer();
  std::vector<Seen> seen(CLIENTS);
  std::barrier entered(CLIENTS), moved(CLIENTS), synced(CLIENTS), counted(CLIENTS);
  std::atomic<size_t> connectedAtTheEnd{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < CLIENTS; ++i)
    threads.emplace_back([&, i] {
      Seen& s = seen[static_cast<size_t>(i)];
      std::unique_ptr<TestClient> c;
      try {
        c = std::make_unique<TestClient>(Wire::Tcp, ports.tcp);
        loginAsGuest(*c);
        const Entered e = createAndEnter(*c, "Người Thứ " + std::to_string(1000 + i), i % 3);
        s.id = e.charId;
        s.mapId = e.map.mapID;
        s.zone = e.map.zoneID;
      } catch (const std::exception& ex) {
        s.error = ex.what();
      }
      entered.arrive_and_wait();
      try {
        if (c && s.error.empty())
          for (int m = 0; m < MOVES; ++m) c->move(static_cast<int16_t>(100 + 10 * m + i % 7), 240);
      } catch (const std::exception& ex) {
        s.error = ex.what();
      }
      moved.arrive_and_wait();
      // The first answer may overtake moves read in the same server pass; once everyone
      // had theirs, a second one comes after every move.
      try {
        if (c && s.error.empty()) c->sync();
      } catch (const std::exception& ex) {
        s.error = ex.what();
      }
      synced.arrive_and_wait();
      try {
        if (c && s.error.empty()) {
          c->sync();
          for (const auto& f : c->skipped())
            if (f.command == cmd::toClient::CHAR_MOVE) ++s.moves[readerOf(f).readInt()];
        }
      } catch (const std::exception& ex) {
        s.error = ex.what();
      }
      if (i == 0) connectedAtTheEnd = server.connectionCount();
      counted.arrive_and_wait();
    });
  for (auto& t : threads) t.join();

  std::map<std::pair<int, int>, std::vector<int32_t>> zones;
  for (const auto& s : seen) {
    ASSERT_TRUE(s.error.empty()) << s.error;
    zones[{s.mapId, s.zone}].push_back(s.id);
  }
  for (const auto& s : seen) {
    const auto& mates = zones[{s.mapId, s.zone}];
    EXPECT_EQ(s.moves.size(), mates.size() - 1) << "client " << s.id;
    for (int32_t other : mates) {
      if (other == s.id) continue;
      EXPECT_EQ(s.moves.count(other) ? s.moves.at(other) : 0, MOVES) << s.id << " from " << other;
    }
  }
  EXPECT_EQ(connectedAtTheEnd, static_cast<size_t>(CLIENTS)) << "the server lost clients";
}

}  // namespace
}  // namespace kvo::test
