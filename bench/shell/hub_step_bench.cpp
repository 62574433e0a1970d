// The automation hub's share of the client's step in a full map (49 other players, 100
// monsters): the game screen's step with the hub's scheduler running every switch it has,
// against the same step with the hub idle (its scheduler off until a map has loaded) in the
// same run. The last pair adds the headless draw with the hub's overlays (the players in the
// map, the own stats). Each step is 20 ms of game time, so the throttled features come due as
// in play. "share_of_20ms" is the time as a share of the 20 ms fixed step.
#include <benchmark/benchmark.h>

#include "support/StepShare.h"

#include <string>

#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "game/FeatureRegistry.h"
#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "wire/Commands.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

constexpr int OTHERS = 49, MOBS = 100, MAP_TILES = 200;
constexpr int32_t GROUND = test::GROUND_Y;

struct HubMap {
  explicit HubMap(bool hubOn) {
    mSystem::setLogSink([](std::string_view) {});
    Main& m = *v.main;
    m.service().setSession(&sent);
    m.controller().setStage(Stage::InGame);
    test::loadGrid(m, test::flatGround(MAP_TILES));
    m.gameCanvas().setCanvasSize(640, 360);
    m.gameScr().switchToMe();
    auto me = m.world().myCharz();
    me->cx = me->cxSend = 400;
    me->cy = me->cySend = GROUND;
    me->cHP = me->cHPFull = 1000;
    MapState& lists = m.mapState();
    for (int i = 0; i < OTHERS; ++i) {
      auto c = std::make_shared<Char>();
      c->charID = i + 2;
      c->cx = 300 + i * 16;
      c->cy = GROUND;
      c->cHP = c->cHPFull = 1000 + i;
      c->cName = "Người " + std::to_string(i);
      lists.vCharInMap.addElement(c);
    }
    for (int i = 0; i < MOBS; ++i) {
      auto mob = std::make_shared<Mob>();
      mob->mobId = i;
      mob->x = 296 + i * 8;
      mob->y = GROUND;
      mob->hp = mob->maxHp = 1000;
      mob->status = Mob::MA_WALK;
      lists.vMob.addElement(mob);
    }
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
  ~HubMap() { mSystem::setLogSink({}); }

  // One fixed step of game time: the hub's timers come due as in play.
  void step() {
    sent.commands.clear();
    sent.payloads.clear();
    v.engine->advanceClock(Engine::FIXED_STEP_MS);
    v.main->gameScr().update();
  }
  void stepAndDraw() {
    Main& m = *v.main;
    step();
    mGraphics& g = m.g();
    g.xoaDanhSachLenh();
    m.gameScr().paint(g);
    m.features().paintOverlays(g);
    v.engine->present(g);
    g.reset();
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

using bench::shareOfFixedStep;

void BM_StepFullMapHubIdle(benchmark::State& state) {
  HubMap map(false);
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHubIdle);

// The scheduler really runs: within a few seconds of game time its map chat has gone out.
bool hubRuns(HubMap& map) {
  int chats = 0;
  for (int i = 0; i < 5 * 1000 / Engine::FIXED_STEP_MS; ++i) {
    map.step();
    chats += map.sent.count(cmd::toServer::CHAT);
  }
  return chats > 0;
}

void BM_StepFullMapHubEverySwitchOn(benchmark::State& state) {
  HubMap map(true);
  if (!hubRuns(map)) {
    state.SkipWithError("the hub's scheduler does not run");
    return;
  }
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapHubEverySwitchOn);

void BM_StepAndDrawFullMapHubIdle(benchmark::State& state) {
  HubMap map(false);
  for (auto _ : state) map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHubIdle);

void BM_StepAndDrawFullMapHubEverySwitchOn(benchmark::State& state) {
  HubMap map(true);
  for (auto _ : state) map.stepAndDraw();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndDrawFullMapHubEverySwitchOn);

}  // namespace
}  // namespace kvo
