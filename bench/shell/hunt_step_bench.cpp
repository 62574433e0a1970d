// The hunting loop's share of the client's step in a full map with 100 monsters and 200
// ground items, against the same step with the hunting off in the same run. Hunting: the
// massacre of one listed kind with automatic pick-up on, the ground items another player's
// (every turn looks at all 200 and picks none, then chooses the target among the 100
// monsters, the best skill and sends the attack). Picking: the same with the items free to
// take, so the turns go to picking them up one every 500 ms. The last pair adds the headless
// draw with the hunting overlay. Each step is 20 ms of game time. "share_of_20ms" is the time
// as a share of the 20 ms fixed step.
#include <benchmark/benchmark.h>

#include "support/FullMap.h"
#include "support/StepShare.h"

#include <memory>

#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "game/FeatureRegistry.h"
#include "game/Fighting.h"
#include "platform/Engine.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "wire/Commands.h"
#include "world/ItemMap.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {
namespace {

constexpr int GROUND_ITEMS = 200, KINDS = 2, LISTED_KIND = 0;
constexpr int16_t POTION = 8;
constexpr int32_t OTHER_PLAYER = 2;

enum class Hunt { Off, OthersDrops, FreeDrops };

struct HuntMap {
  explicit HuntMap(Hunt mode) {
    Main& m = map.main();
    m.gameScr().switchToMe();
    World& w = m.world();
    for (int k = 0; k < KINDS; ++k) {
      MobTemplate t;
      t.mobTemplateId = static_cast<int8_t>(k);
      t.hp = 1000;
      t.name = "Quái " + std::to_string(k);
      w.arrMobTemplate.push_back(t);
    }
    map.addMobs(1000);
    int kind = 0;
    for (const auto& mob : m.mapState().vMob) mob->templateId = kind++ % KINDS;
    addGroundItems(m, mode == Hunt::FreeDrops ? -1 : OTHER_PLAYER);
    putAttackSkillOnKeys(m, map);
    ModFunc& hub = m.modFunc();
    hub.LoadGame();
    hub.canUpdate = true;
    PickMob& pick = m.pickMob();
    pick.tanSat = pick.IsAutoPickItems = mode != Hunt::Off;
    pick.IsPickItemsAll = false;
    pick.TypeMobsTanSat = {LISTED_KIND};
  }

  // Items of `owner` (-1: nobody's) every 4 px across the map around the own character.
  static void addGroundItems(Main& m, int32_t owner) {
    ItemTemplate potion;
    potion.id = POTION;
    potion.type = 6;
    potion.name = "Bình hồi máu";
    m.world().itemTemplates.add(potion);
    for (int i = 0; i < GROUND_ITEMS; ++i)
      m.mapState().vItemMap.addElement(std::make_shared<ItemMap>(
          owner, i, m.world().itemTemplates.get(POTION), bench::FullMap::OWN_X - 400 + i * 4, bench::FullMap::GROUND, 0));
  }
  // The attack skill on the first key slot, where the hunting looks for it.
  static void putAttackSkillOnKeys(Main& m, bench::FullMap& map) {
    const auto skill = map.giveAttackSkill(500);
    m.world().myCharz()->vSkill.addElement(skill);
    m.mapState().skillSlots.keySkill[0] = skill;
  }

  bench::FullMap map;
};

using bench::shareOfFixedStep;

// The hunting really runs: within a few seconds of game time it has sent what it should.
bool sends(HuntMap& hunt, int8_t command) {
  int n = 0;
  for (int i = 0; i < 5 * 1000 / Engine::FIXED_STEP_MS; ++i) {
    hunt.map.step();
    n += hunt.map.sent.count(command);
  }
  return n > 0;
}

void BM_StepFullMapHuntingOff(benchmark::State& state) {
  HuntMap hunt(Hunt::Off);
  for (auto _ : state) hunt.map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHuntingOff);

void BM_StepFullMapHunting(benchmark::State& state) {
  HuntMap hunt(Hunt::OthersDrops);
  if (!sends(hunt, cmd::toServer::ATTACK_MOBS)) {
    state.SkipWithError("the massacre does not attack");
    return;
  }
  for (auto _ : state) hunt.map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHunting);

void BM_StepFullMapHuntingPicking(benchmark::State& state) {
  HuntMap hunt(Hunt::FreeDrops);
  if (!sends(hunt, cmd::toServer::PICK_ITEM)) {
    state.SkipWithError("the pick-up picks nothing");
    return;
  }
  for (auto _ : state) hunt.map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHuntingPicking);

void BM_StepAndDrawFullMapHuntingOff(benchmark::State& state) {
  HuntMap hunt(Hunt::Off);
  for (auto _ : state) hunt.map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHuntingOff);

void BM_StepAndDrawFullMapHunting(benchmark::State& state) {
  HuntMap hunt(Hunt::OthersDrops);
  for (auto _ : state) hunt.map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHunting);

}  // namespace
}  // namespace kvo
