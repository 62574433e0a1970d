// Fan-out of moves in a map with 100 players: each move is framed, scrambled and queued for
// the 99 others. Baseline in the same run: framing and scrambling one such message alone.
// Compare the items/s of the two: the ratio is the cost of the world around the framing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AccountStore.h"
#include "World.h"
#include "platform/mSystem.h"
#include "wire/Framing.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"
#include "server/client/LinkDriver.h"

namespace {

using namespace kvo;

constexpr int PLAYERS = 100;

ByteArray payload(const std::function<void(myWriter&)>& body) {
  myWriter w;
  body(w);
  return w.getData().value_or(ByteArray{});
}

struct Crowd {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kvo-broadcast-bench";
  server::ServerConfig config;
  server::ServerLog log{server::LogLevel::Error};
  server::AccountStore store{dir / "accounts.json", 1};
  server::World world{makeConfig(), log, store, [] { return int64_t{0}; }};
  std::vector<std::unique_ptr<test::LinkDriver>> players;

  server::ServerConfig& makeConfig() {
    config.zoneCapacity = PLAYERS;
    return config;
  }

  Crowd() {
    for (int i = 0; i < PLAYERS; ++i) {
      auto d = std::make_unique<test::LinkDriver>(static_cast<uint64_t>(i), config, log, world);
      d->exchangeKeys();
      d->send(-101, payload([](myWriter& w) {
        w.writeUTF("");
        w.writeByte(1);
      }));
      myReader guest(d->receive().at(0).payload);
      const std::string name = guest.readUTF();
      d->send(-29, payload([&](myWriter& w) {
        w.writeByte(0);
        w.writeUTF(name);
        w.writeUTF("");
        w.writeUTF("bench");
        w.writeByte(1);
      }));
      d->send(-28, payload([&](myWriter& w) {
        w.writeByte(2);
        w.writeUTF("Người " + std::to_string(1000 + i));
        w.writeByte(0);
        w.writeByte(0);
      }));
      int32_t id = 0;
      for (const auto& f : d->receive())
        if (f.command == 0) {
          myReader list(f.payload);
          list.readSByte();
          id = list.readInt();
        }
      d->send(-38, payload([&](myWriter& w) { w.writeInt(id); }));
      players.push_back(std::move(d));
    }
    for (auto& p : players) p->discardOutput();
  }
};

void BM_MoveFanOut100(benchmark::State& state) {
  mSystem::setLogSink([](std::string_view) {});
  Crowd crowd;
  if (crowd.world.playersIn(21, 0) != PLAYERS) {
    state.SkipWithError("the crowd did not gather on one map");
    return;
  }
  int step = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto& mover = *crowd.players[static_cast<size_t>(step % PLAYERS)];
    mover.send(-7, payload([&](myWriter& w) {
      w.writeByte(0);
      w.writeShort(static_cast<int16_t>(100 + step % 500));
      w.writeShort(240);
    }));
    ++step;
    for (auto& p : crowd.players) bytes += p->discardOutput();
  }
  state.SetItemsProcessed(state.iterations() * (PLAYERS - 1));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  mSystem::setLogSink({});
}
BENCHMARK(BM_MoveFanOut100);

void BM_FrameOneMoveBaseline(benchmark::State& state) {
  Scrambler scrambler;
  scrambler.setKey(chainKey(std::vector<int8_t>(64, 7)));
  const ByteArray move(8, 1);
  size_t bytes = 0;
  for (auto _ : state) {
    auto frame = encodeFrame(-7, move, scrambler, Direction::ToClient);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FrameOneMoveBaseline);

}  // namespace
