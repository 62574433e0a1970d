// Fan-out of moves in a map with 100 players: each move is framed, scrambled and queued for
// the 99 others. Baseline in the same run: framing and scrambling one such message alone.
// Compare the items/s of the two: the ratio is the cost of the world around the framing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "server/client/WorldHarness.h"
#include "wire/Commands.h"
#include "wire/Framing.h"
#include "wire/messages/Play.h"

namespace {

using namespace kvo;
using namespace kvo::messages;
namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

constexpr int PLAYERS = 100;

server::ServerConfig crowdConfig() {
  server::ServerConfig config;
  config.dataDir.clear();  // accounts in memory
  config.pbkdf2Iterations = 1;
  config.zoneCapacity = PLAYERS;
  return config;
}

struct Crowd {
  test::WorldHarness harness{crowdConfig()};
  server::World& world = harness.world;
  std::vector<std::unique_ptr<test::LinkDriver>> players;

  Crowd() {
    harness.log.setSink([](std::string_view) {});
    for (int i = 0; i < PLAYERS; ++i) {
      auto d = harness.driver(static_cast<uint64_t>(i));
      d->exchangeKeys();
      d->enterAsNewGuest("Người " + std::to_string(1000 + i));
      players.push_back(std::move(d));
    }
    for (auto& p : players) p->discardOutput();
  }
};

void BM_MoveFanOut100(benchmark::State& state) {
  Crowd crowd;
  if (crowd.world.playersIn(21, 0) != PLAYERS) {
    state.SkipWithError("the crowd did not gather on one map");
    return;
  }
  int step = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto& mover = *crowd.players[static_cast<size_t>(step % PLAYERS)];
    mover.send(toServer::CHAR_MOVE, encode(MoveRequest{0, static_cast<int16_t>(100 + step % 500), int16_t{240}}));
    ++step;
    for (auto& p : crowd.players) bytes += p->discardOutput();
  }
  state.SetItemsProcessed(state.iterations() * (PLAYERS - 1));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MoveFanOut100);

void BM_FrameOneMoveBaseline(benchmark::State& state) {
  Scrambler scrambler;
  scrambler.setKey(chainKey(std::vector<int8_t>(64, 7)));
  const ByteArray move(8, 1);
  size_t bytes = 0;
  for (auto _ : state) {
    auto frame = encodeFrame(toClient::CHAR_MOVE, move, scrambler, Direction::ToClient);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FrameOneMoveBaseline);

}  // namespace
