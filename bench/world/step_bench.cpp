// One game screen step on a busy map: 300 other players walking to the positions the server
// keeps reporting, 100 monsters, 200 ground items (half of them still falling), and the own
// character walking. "share_of_20ms" is the step's time as a share of the 20 ms fixed step.
// Baseline in the same run: the step on the same map with nobody else in it. The last
// benchmark adds the headless draw of the map (recorded and replayed offscreen).
#include <benchmark/benchmark.h>

#include "support/StepShare.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

constexpr int MAP_TILES = 200;
constexpr int32_t GROUND = test::GROUND_Y;

struct BusyMap {
  explicit BusyMap(bool crowded) {
    mSystem::setLogSink([](std::string_view) {});
    Main& m = *v.main;
    m.service().setSession(&sent);
    test::loadGrid(m, test::flatGround(MAP_TILES));
    m.gameCanvas().setCanvasSize(640, 360);
    auto me = m.world().myCharz();
    me->cx = me->cxSend = 400;
    me->cy = me->cySend = GROUND;
    me->cspeedGoc = 5;
    GameScr& gs = m.gameScr();
    MapState& lists = m.mapState();
    gs.loadCamera(false, -1, -1);
    if (!crowded) return;
    for (int i = 0; i < 300; ++i) {
      auto c = std::make_shared<Char>();
      c->charID = i + 1;
      c->cx = 100 + i * 15;
      c->cy = GROUND;
      c->cspeedGoc = 4;
      c->cName = "Người " + std::to_string(i);
      lists.vCharInMap.addElement(c);
    }
    for (int i = 0; i < 100; ++i) {
      auto mob = std::make_shared<Mob>();
      mob->mobId = i;
      mob->x = 80 + i * 45;
      mob->y = GROUND;
      lists.vMob.addElement(mob);
    }
    for (int i = 0; i < 200; ++i) {
      auto item = std::make_shared<ItemMap>(-1, i, nullptr, 60 + i * 23, GROUND, 0);
      lists.vItemMap.addElement(item);
    }
  }
  ~BusyMap() { mSystem::setLogSink({}); }

  // What the server keeps doing: new positions for some players, items dropping, the own
  // character sent somewhere else now and then.
  void feed() {
    Main& m = *v.main;
    MapState& lists = m.mapState();
    ++tick;
    for (int i = tick % 8; i < lists.vCharInMap.size(); i += 8) {
      auto& c = lists.vCharInMap.elementAt(i);
      const int32_t dx = (c->charID + tick / 8) % 2 == 0 ? 60 : -60;
      c->moveTo(c->cx + dx, (tick / 8) % 5 == 0 ? GROUND - 40 : GROUND);
    }
    for (int i = tick % 4; i < lists.vItemMap.size(); i += 40) {
      auto& item = lists.vItemMap.elementAt(i);
      item->y = GROUND - 60;
      item->status = 0;
    }
    auto me = m.world().myCharz();
    if (!me->hasCurrentMovePoint) {
      me->currentMovePoint = MovePoint{me->cx < 2000 ? 3000 : 400, GROUND, 0, 0};
      me->hasCurrentMovePoint = true;
    }
    sent.commands.clear();
    sent.payloads.clear();
    lists.events.clear();
  }
  void step() {
    feed();
    v.main->gameScr().update();
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
  int tick = 0;
};

using bench::shareOfFixedStep;

void BM_StepEmptyMap(benchmark::State& state) {
  BusyMap map(false);
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepEmptyMap);

void BM_StepBusyMap(benchmark::State& state) {
  BusyMap map(true);
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepBusyMap);

void BM_StepAndHeadlessDrawBusyMap(benchmark::State& state) {
  BusyMap map(true);
  Main& m = *map.v.main;
  mGraphics& g = m.g();
  size_t commands = 0;
  for (auto _ : state) {
    map.step();
    g.xoaDanhSachLenh();
    m.gameScr().paint(g);
    map.v.engine->present(g);
    commands = g.commands().size();
    g.reset();
  }
  shareOfFixedStep(state);
  state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_StepAndHeadlessDrawBusyMap);

}  // namespace
}  // namespace kvo
