// One game screen step of the client in a full map's fight: 49 other players and 100
// monsters, with what the server sends in 20 ms of the fight of the server's fight benchmark
// (50 players hitting as often as their skills cool down, the monsters hitting back, every hit
// broadcast): a skill of another player, a hit on a monster and a monster's blow each step,
// and a fifth more of each every fourth step; the own character fires as often as its skill
// allows. "share_of_20ms" is the time of the messages' dispatch and the step as a share of the
// 20 ms fixed step. Baseline in the same run: the step of the same map with no fight. The last
// adds the headless draw (the fighting HUD included).
#include <benchmark/benchmark.h>

#include "support/FullMap.h"
#include "support/StepShare.h"

#include <memory>

#include "game/Fighting.h"
#include "platform/Engine.h"
#include "protocol/Controller.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "wire/Commands.h"
#include "wire/Message.h"
#include "wire/messages/Fight.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/formats/GameContent.h"

namespace kvo {
namespace {

namespace toClient = cmd::toClient;
constexpr int OTHERS = bench::FullMap::OTHERS, MOBS = bench::FullMap::MOBS;
constexpr int OWN_FIRE_EVERY = 40;  // steps: the skill's 800 ms

struct FightMap {
  explicit FightMap(bool fighting) : fighting_(fighting) {
    Main& m = map.main();
    m.mapState().skillPaints = formats::GameContent::builtin().tables.skillPaints;
    auto me = m.world().myCharz();
    map.giveAttackSkill(800);
    m.gameScr().loadCamera(false, -1, -1);
    map.addOthers();
    map.addMobs(int64_t{1} << 40);
    me->FocusManualTo(m.mapState().vMob.elementAt(13));
  }

  void dispatch(int8_t command, const ByteArray& payload) {
    Message msg(command, payload, &options);
    map.main().controller().onMessage(msg);
  }
  // What the server sends in one step of the fight.
  void serverStep() {
    ++tick;
    const int rounds = tick % 4 == 0 ? 2 : 1;
    for (int r = 0; r < rounds; ++r) {
      const int who = (tick * 7 + r) % OTHERS, mob = (tick * 3 + r) % MOBS;
      dispatch(toClient::SKILL_USE, messages::encode(messages::SkillOnMobs{who + 2, 0, {static_cast<uint8_t>(mob)}}));
      dispatch(toClient::MOB_HIT, messages::encode(messages::MobHit{static_cast<uint8_t>(mob), (int64_t{1} << 40) - tick, 21, tick % 20 == 0, -1},
                                                  messages::LongWidth::Eight));
      dispatch(toClient::MOB_ATTACK_CHAR,
               messages::encode(messages::MobAttack{static_cast<uint8_t>(mob), who + 2, 1000 - tick % 500, {}},
                                messages::LongWidth::Eight, true));
    }
  }
  void step() {
    Main& m = map.main();
    map.clearSent();
    if (fighting_) {
      serverStep();
      if (tick % OWN_FIRE_EVERY == 0) {
        m.world().myCharz()->myskill->lastTimeUseThisSkill = 0;
        m.fighting().doFire(false, true);
      }
    } else {
      ++tick;
    }
    m.gameScr().update();
  }

  bench::FullMap map;
  ReadOptions options;
  int tick = 0;

 private:
  bool fighting_;
};

using bench::shareOfFixedStep;

void BM_StepFullMapNoFight(benchmark::State& state) {
  FightMap fight(false);
  for (auto _ : state) fight.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapNoFight);

// The fight is really under way: numbers rise, others paint their skills, the own attack
// leaves.
bool fightUnderWay(FightMap& fight) {
  int attacks = 0;
  bool painting = false;
  for (int i = 0; i < 2 * OWN_FIRE_EVERY; ++i) {
    fight.step();
    attacks += fight.map.sent.count(cmd::toServer::ATTACK_MOBS);
    for (const auto& c : fight.map.main().mapState().vCharInMap) painting = painting || c->skillPaint != nullptr;
  }
  return attacks > 0 && painting && !fight.map.main().gameScr().floaters.empty();
}

void BM_StepFullMapFight(benchmark::State& state) {
  FightMap fight(true);
  if (!fightUnderWay(fight)) {
    state.SkipWithError("the fight is not under way");
    return;
  }
  for (auto _ : state) fight.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapFight);

void BM_StepAndHeadlessDrawFullMapFight(benchmark::State& state) {
  FightMap fight(true);
  for (auto _ : state) {
    fight.step();
    fight.map.draw(false);
  }
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndHeadlessDrawFullMapFight);

}  // namespace
}  // namespace kvo
