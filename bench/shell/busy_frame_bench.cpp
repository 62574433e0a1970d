// One frame of the game screen on a busy map at the desktop window size (1024 x 600, zoom
// level 2), drawn with the packaged pictures and replayed by the software renderer the
// headless backend uses. Baselines in the same run: recording the same frame without
// replaying it, and replaying a frame that is one full-screen fill (the least any frame
// costs). "Still" keeps the camera where it is (a player standing); "Walking" runs the
// game step first, so the camera follows the own character and the background moves.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/CommandReplayer.h"
#include "platform/FontLibrary.h"
#include "platform/LoopEngine.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/VariantInfo.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

constexpr int WIDTH = 1024, HEIGHT = 600;
constexpr int MAP_TILES = 200;
constexpr int32_t GROUND = test::GROUND_Y;

// The software target and renderer of the headless backend, kept here so every frame is
// replayed whatever the backend does with frames nobody looks at.
struct SoftwareTarget {
  explicit SoftwareTarget(FontLibrary& fonts)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        replayer(std::make_unique<CommandReplayer>(renderer, fonts)) {}
  ~SoftwareTarget() {
    replayer.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void replay(const mGraphics& g) {
    replayer->replay(g);
    SDL_RenderPresent(renderer);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<CommandReplayer> replayer;
};

// The map of the first village made 200 tiles wide: sky, a ground row, earth below and a
// few floating platforms, with 300 other players, 100 monsters and 200 ground items on it.
struct BusyMap {
  BusyMap() {
    mSystem::setLogSink([](std::string_view) {});
    EngineConfig config;
    config.dataDir = dir.path / "data";
    config.resourcesDir = KVO_ASSETS_DIR;
    config.manualClock = true;
    config.width = WIDTH;
    config.height = HEIGHT;
    std::filesystem::create_directories(config.dataDir);
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
    if (!engine) std::abort();
    main = std::make_unique<Main>(VariantInfo::forTab(TabType::Tab1), *engine);
    Main& m = *main;
    m.start();  // the desktop window size, then the canvas at its zoom level
    m.setsizeChange();
    m.service().setSession(&sent);
    buildGround();
    auto me = m.world().myCharz();
    me->cName = "Hiệp Sĩ Mây";
    me->cx = me->cxSend = 400;
    me->cy = me->cySend = GROUND;
    me->cspeedGoc = 5;
    populate();
    m.gameScr().loadCamera(false, -1, -1);
  }
  ~BusyMap() {
    main.reset();
    engine.reset();
    mSystem::setLogSink({});
  }

  void buildGround() {
    TileMap& tm = main->tileMap();
    test::loadGrid(*main, test::flatGround(MAP_TILES));
    for (int y = 0; y < tm.tmh; ++y) {
      for (int x = 0; x < tm.tmw; ++x) {
        const bool platform = y == 7 && x % 22 >= 14 && x % 22 < 19;
        const size_t i = static_cast<size_t>(y * tm.tmw + x);
        tm.maps[i] = y == 10 ? 1 : y > 10 ? 2 : platform ? 3 : 0;
        if (platform) tm.types[i] = TileMap::T_TOP;
      }
    }
    tm.tileID = 1;
    main->gameScr().loadMainTile();
  }

  void populate() {
    MapState& gs = main->mapState();
    for (int i = 0; i < 300; ++i) {
      auto c = std::make_shared<Char>();
      c->charID = i + 1;
      c->cx = 100 + i * 15;
      c->cy = GROUND;
      c->cspeedGoc = 4;
      c->cgender = i % 3;
      c->cName = "Người " + std::to_string(i);
      gs.vCharInMap.addElement(c);
    }
    for (int i = 0; i < 100; ++i) {
      auto mob = std::make_shared<Mob>();
      mob->mobId = i;
      mob->templateId = i % 8;
      mob->x = 80 + i * 45;
      mob->y = GROUND;
      gs.vMob.addElement(mob);
    }
    for (int i = 0; i < 200; ++i) gs.vItemMap.addElement(std::make_shared<ItemMap>(-1, i, nullptr, 60 + i * 23, GROUND, 0));
  }

  // What the server keeps doing: other players moving, the own character sent back and forth.
  void step() {
    MapState& gs = main->mapState();
    ++tick;
    for (int i = tick % 8; i < gs.vCharInMap.size(); i += 8) {
      auto& c = gs.vCharInMap.elementAt(i);
      c->moveTo(c->cx + ((c->charID + tick / 8) % 2 == 0 ? 60 : -60), GROUND);
    }
    auto me = main->world().myCharz();
    if (!me->hasCurrentMovePoint) {
      me->currentMovePoint = MovePoint{me->cx < 2000 ? 3000 : 400, GROUND, 0, 0};
      me->hasCurrentMovePoint = true;
    }
    sent.commands.clear();
    sent.payloads.clear();
    gs.events.clear();
    main->gameScr().update();
  }

  mGraphics& record() {
    mGraphics& g = main->g();
    g.xoaDanhSachLenh();
    main->gameScr().paint(g);
    g.reset();
    return g;
  }

  struct TempDir {
    TempDir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "kvo-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
  } dir;
  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<Main> main;
  test::RecordingSession sent;
  int tick = 0;
};

void frameCounters(benchmark::State& state, BusyMap& map, const mGraphics& g) {
  state.counters["commands"] = static_cast<double>(g.commands().size());
  state.counters["zoom"] = g.zoomLevel;
  state.counters["canvas_w"] = map.main->gameCanvas().w;
}

void BM_FullScreenFillBaseline(benchmark::State& state) {
  BusyMap map;
  SoftwareTarget target(map.engine->fonts());
  mGraphics g;
  g.zoomLevel = map.main->g().zoomLevel;
  g.setColor(0x78C8F0);
  g.fillRect(0, 0, WIDTH, HEIGHT);
  for (auto _ : state) target.replay(g);
}
BENCHMARK(BM_FullScreenFillBaseline)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameRecordOnly(benchmark::State& state) {
  BusyMap map;
  for (auto _ : state) benchmark::DoNotOptimize(map.record());
  frameCounters(state, map, map.main->g());
}
BENCHMARK(BM_BusyFrameRecordOnly)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameStill(benchmark::State& state) {
  BusyMap map;
  SoftwareTarget target(map.engine->fonts());
  target.replay(map.record());  // every frame after the first finds its textures made
  for (auto _ : state) target.replay(map.record());
  frameCounters(state, map, map.main->g());
}
BENCHMARK(BM_BusyFrameStill)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameWalking(benchmark::State& state) {
  BusyMap map;
  SoftwareTarget target(map.engine->fonts());
  target.replay(map.record());
  for (auto _ : state) {
    map.step();
    target.replay(map.record());
  }
  frameCounters(state, map, map.main->g());
}
BENCHMARK(BM_BusyFrameWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvo
