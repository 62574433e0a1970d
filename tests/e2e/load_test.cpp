// 200 clients at once log in, enter maps and move; each receives every arrival and move of
// the players in its map and zone, and nothing from anywhere else. What a busy client is
// sent in one spell leaves in one write; its answers do not wait for the spell.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <mutex>
#include <thread>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Play.h"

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

TEST_F(LoadTest, WhatArrivesInOneSpellLeavesInOneWrite) {
  // A long spell: logins and syncs are round trips, which go at once, so the test only
  // waits on it if answers were paced too.
  config.sendIntervalMs = 1000;
  startServer();
  // A watcher on WebSocket (one frame per write) and nine walkers, in one zone; they log in
  // side by side.
  TestClient watcher(Wire::Ws, ports.ws);
  loginAsGuest(watcher);
  createAndEnter(watcher, "Người Quan Sát", 0);
  std::vector<std::unique_ptr<TestClient>> walkers(9);
  std::vector<int32_t> ids(walkers.size());
  std::vector<std::string> errors(walkers.size());
  std::vector<std::thread> logins;
  for (size_t i = 0; i < walkers.size(); ++i)
    logins.emplace_back([&, i] {
      try {
        walkers[i] = std::make_unique<TestClient>(Wire::Tcp, ports.tcp);
        loginAsGuest(*walkers[i]);
        ids[i] = createAndEnter(*walkers[i], "Người Đi " + std::to_string(i), 0).charId;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : logins) t.join();
  for (const auto& e : errors) ASSERT_EQ(e, "");
  watcher.sync();
  for (auto& w : walkers) w->sync();
  const uint64_t before = server.writeCount();
  const size_t watcherFramesBefore = watcher.webSocketFrames();
  constexpr int MOVES = 20;
  // One move at a time, each handed out before the next is sent: a loop that wrote out
  // whatever each pass made would send the watcher a write per move.
  for (int m = 0; m < MOVES; ++m)
    for (auto& w : walkers) {
      w->move(static_cast<int16_t>(100 + m), 240);
      w->sync();
    }
  watcher.sync();
  const uint64_t writes = server.writeCount() - before;
  const size_t watcherFrames = watcher.webSocketFrames() - watcherFramesBefore;

  // Every move arrived, in the order each walker made them.
  std::map<int32_t, std::vector<int16_t>> seen;
  for (const auto& f : watcher.skipped())
    if (f.command == cmd::toClient::CHAR_MOVE) {
      const auto move = decodeFrame<messages::CharacterMove>(f);
      seen[move.charId].push_back(move.x);
    }
  for (int32_t id : ids) {
    ASSERT_EQ(seen[id].size(), static_cast<size_t>(MOVES)) << "walker " << id;
    for (int m = 0; m < MOVES; ++m) EXPECT_EQ(seen[id][static_cast<size_t>(m)], 100 + m);
  }
  // The watcher sent nothing while the 180 moves came: a few writes at once, then one per
  // spell, and the answer to its sync with whatever waited.
  EXPECT_LT(watcherFrames, 180u / 4) << watcherFrames << " WebSocket frames to the watcher";
  // One write per message would be 9 x 20 x 9 = 1620, and 180 answers to the walkers' syncs.
  // Each answer takes out what waited for its walker; the rest gathers as the watcher's does.
  EXPECT_LT(writes, 1620u / 4) << writes << " writes";
}

}  // namespace
}  // namespace kvo::test
