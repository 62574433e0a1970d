// The automation hub's share of the client's step in a full map (49 other players, 100
// monsters): the game screen's step with the hub's scheduler running every switch it has,
// against the same step with the hub idle (its scheduler off until a map has loaded) in the
// same run. The last pair adds the headless draw with the hub's overlays (the players in the
// map, the own stats). Each step is 20 ms of game time, so the throttled features come due as
// in play. "share_of_20ms" is the time as a share of the 20 ms fixed step.
#include <benchmark/benchmark.h>

#include "support/FullMap.h"
#include "support/StepShare.h"

#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "game/FeatureRegistry.h"
#include "platform/Engine.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "wire/Commands.h"

namespace kvo {
namespace {

struct HubMap {
  explicit HubMap(bool hubOn) {
    Main& m = map.main();
    m.gameScr().switchToMe();
    map.addOthers();
    map.addMobs(1000);
    ModFunc& hub = m.modFunc();
    hub.LoadGame();
    hub.canUpdate = hubOn;
    if (!hubOn) return;
    for (bool* sw : {&hub.autoAttack, &hub.autoWakeUp, &hub.isAutoVQMM, &hub.isPeanPet, &hub.isUpdateZones,
                     &hub.isAutoChat, &hub.isAutoChatTG, &hub.focusBoss, &hub.isAutoFilterItem, &hub.isdoBoss,
                     &hub.showCharsInMap, &hub.showInfoMe, &hub.isShowButton, &hub.lineToBoss})
      *sw = true;
    hub.textAutoChat = hub.textAutoChatTG = "Mua bán đồ";
    m.pickMob().tanSat = true;
    hub.AddNotifTichXanh("Chúc mừng người chơi đã hạ boss");
  }

  bench::FullMap map;  // each step one fixed step of game time: the hub's timers come due as in play
};

using bench::shareOfFixedStep;

void BM_StepFullMapHubIdle(benchmark::State& state) {
  HubMap hub(false);
  for (auto _ : state) hub.map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHubIdle);

// The scheduler really runs: within a few seconds of game time its map chat has gone out.
bool hubRuns(HubMap& hub) {
  int chats = 0;
  for (int i = 0; i < 5 * 1000 / Engine::FIXED_STEP_MS; ++i) {
    hub.map.step();
    chats += hub.map.sent.count(cmd::toServer::CHAT);
  }
  return chats > 0;
}

void BM_StepFullMapHubEverySwitchOn(benchmark::State& state) {
  HubMap hub(true);
  if (!hubRuns(hub)) {
    state.SkipWithError("the hub's scheduler does not run");
    return;
  }
  for (auto _ : state) hub.map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHubEverySwitchOn);

void BM_StepAndDrawFullMapHubIdle(benchmark::State& state) {
  HubMap hub(false);
  for (auto _ : state) hub.map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHubIdle);

void BM_StepAndDrawFullMapHubEverySwitchOn(benchmark::State& state) {
  HubMap hub(true);
  for (auto _ : state) hub.map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHubEverySwitchOn);

}  // namespace
}  // namespace kvo
