// A fight in a full map: 50 players on one map attack its 100 monsters, each as often as its
// skill cools down, every hit broadcast to the zone, and the monsters fight back (they have
// HP enough not to die, so every attack is a hit). One iteration is one second of the world's time (20 ticks), so its time is the
// server's time per second of such a fight on one core. Baseline in the same run: the same
// 50 players only walking for a second (five position reports each). HP and KI are topped up
// each second so nobody drops out of the fight.
#include <benchmark/benchmark.h>

#include "server/client/WorldHarness.h"
#include "wire/Commands.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Play.h"

namespace {

using namespace kvo;
using namespace kvo::messages;
namespace toServer = cmd::toServer;

constexpr int PLAYERS = 50, MONSTERS = 100;
constexpr int64_t SKILL_COOL_DOWN_MS = 800;  // the class's first skill

server::ServerConfig fightConfig() {
  server::ServerConfig config;
  config.dataDir.clear();  // accounts in memory
  config.pbkdf2Iterations = 1;
  config.zoneCapacity = PLAYERS;
  config.fightSeed = 11;
  return config;
}

struct FullMap {
  test::WorldHarness harness{fightConfig()};
  server::World& world = harness.world;
  int64_t& now = harness.now;
  std::vector<std::unique_ptr<test::LinkDriver>> players;
  std::vector<int32_t> ids;
  server::Zone* zone = nullptr;

  FullMap() {
    harness.log.setSink([](std::string_view) {});
    for (int i = 0; i < PLAYERS; ++i) {
      auto d = harness.driver(static_cast<uint64_t>(i));
      d->exchangeKeys();
      const auto entered = d->enterAsNewGuest("Chiến Binh " + std::to_string(1000 + i));
      ids.push_back(entered.charId);
      zone = world.zoneAt(entered.map.mapID, entered.map.zoneID);
      players.push_back(std::move(d));
    }
    // A hundred monsters along the map, two beside each player.
    auto& mobs = zone->monsters();
    auto model = mobs.at(1);
    model.hp = model.maxHp = int64_t{1} << 40;
    mobs.clear();
    for (int i = 0; i < MONSTERS; ++i) {
      auto m = model;
      m.x = static_cast<int16_t>(40 + i * 8);
      mobs.push_back(m);
    }
    for (int i = 0; i < PLAYERS; ++i)
      players[static_cast<size_t>(i)]->send(toServer::CHAR_MOVE,
                                             encode(MoveRequest{0, static_cast<int16_t>(44 + i * 16), model.y}));
    discard();
  }

  size_t discard() {
    size_t bytes = 0;
    for (auto& p : players) bytes += p->discardOutput();
    return bytes;
  }
  void topUp() {
    for (int32_t id : ids) {
      auto& play = harness.backend.store().character(id)->play;
      play.hp = 200;
      play.mp = 100;
    }
  }
  // Player i attacks one of its two monsters.
  void attack(int i, int turn) {
    AttackRequest r;
    r.mobs.push_back({2 * i + turn % 2, false});
    players[static_cast<size_t>(i)]->send(toServer::ATTACK_MOBS, encode(r, toServer::ATTACK_MOBS));
  }
};

void BM_FightSecond50Players100Monsters(benchmark::State& state) {
  FullMap map;
  if (map.world.playersIn(map.zone->map().id, map.zone->number()) != PLAYERS) {
    state.SkipWithError("the players did not gather in one zone");
    return;
  }
  std::vector<int64_t> nextAttack(PLAYERS, 0);
  size_t bytes = 0;
  int turn = 0;
  for (auto _ : state) {
    map.topUp();
    for (int tick = 0; tick < 20; ++tick) {
      map.now += server::World::TICK_MS;
      for (int i = 0; i < PLAYERS; ++i) {
        if (map.now < nextAttack[static_cast<size_t>(i)]) continue;
        map.attack(i, turn++);
        nextAttack[static_cast<size_t>(i)] = map.now + SKILL_COOL_DOWN_MS;
      }
      map.harness.tick(map.now);
      bytes += map.discard();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["sent_bytes_per_second"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FightSecond50Players100Monsters)->Unit(benchmark::kMillisecond);

void BM_WalkSecond50PlayersBaseline(benchmark::State& state) {
  FullMap map;
  size_t bytes = 0;
  int step = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 20; ++tick) {
      map.now += server::World::TICK_MS;
      if (tick % 4 == 0)
        for (int i = 0; i < PLAYERS; ++i)
          map.players[static_cast<size_t>(i)]->send(
              toServer::CHAR_MOVE, encode(MoveRequest{0, static_cast<int16_t>(44 + i * 16 + (++step % 3)), std::nullopt}));
      map.harness.tick(map.now);
      bytes += map.discard();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WalkSecond50PlayersBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
