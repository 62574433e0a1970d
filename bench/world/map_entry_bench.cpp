// A busy map entry: 100 monsters, 50 NPCs and 200 ground items on a 200 x 40 grid, from the
// -24 message to the ready game screen, against only reading the same message's fields.
#include <benchmark/benchmark.h>

#include "protocol/Controller.h"
#include "wire/Message.h"
#include "protocol/Service.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo {
namespace {

// One fixture, built once, holds a headless game, a recording session and the bytes of one map
// message. The first benchmark sends those bytes through the controller, and the second walks the
// same layout by hand with a bare reader. The gap between them is the cost of acting on the
// message, so the hand-written reads must follow the order and widths that the message builder
// writes.
constexpr int W = 200, H = 40, MAP_ID = 9;

test::MapInfoSpec busyMap() {
  test::MapInfoSpec info;
  info.exits = {{0, 120, 48, 240, false, false, "Trái"}, {4752, 120, 4799, 240, false, false, "Phải"}};
  for (int i = 0; i < 100; ++i)
    info.mobs.push_back({i % 2, static_cast<int16_t>(100 + i * 45), 240});
  for (int i = 0; i < 50; ++i) info.npcs.push_back({0, static_cast<int16_t>(150 + i * 90), 240});
  // Every tenth item, 20 in all, carries -2, the value after which the baseline reads one more
  // short.
  for (int i = 0; i < 200; ++i)
    info.items.push_back({static_cast<int16_t>(i), 0, static_cast<int16_t>(60 + i * 23), 240,
                          i % 10 == 0 ? -2 : -1, 30});
  return info;
}

struct Fixture {
  Fixture() {
    // Width and height lead the grid as single bytes, followed by 8000 cells row by row. A size
    // above 255 would not compile here.
    std::vector<uint8_t> grid{W, H};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) grid.push_back(y == 10 ? 1 : y > 10 ? 2 : 0);
    v.writeResource("mymap/" + std::to_string(MAP_ID), grid);
    Main& m = *v.main;
    m.service().setSession(&sent);
    // These two tables pair T_TOP with tile 1, the value that fills row 10 of the grid.
    m.tileMap().tileType = {{TileMap::T_TOP}};
    m.tileMap().tileIndex = {{{1}}};
    MobTemplate standing, walking;
    walking.type = 1;
    m.world().arrMobTemplate = {standing, walking};
    payload = test::mapEntry(MAP_ID, busyMap()).dis->buffer;
  }
  test::HeadlessVariant v;
  test::RecordingSession sent;
  ByteArray payload;
};

// Built on the first call, which both benchmarks make before their timed loops, so setup is not
// measured and the game state carries over between passes.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_MapEntryToReadyScreen(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Message msg(static_cast<int8_t>(-24), f.payload);
    f.v.main->controller().onMessage(msg);
    // Emptied on each pass so that recorded traffic does not pile up with the iteration count.
    f.sent.commands.clear();
    f.sent.payloads.clear();
  }
  // A map still marked as loading after the last pass turns the result into an error instead of a
  // misleading time.
  if (f.v.main->world().isLoadingMap) state.SkipWithError("map did not load");
}

// Baseline: every field of the same message read and dropped.
void BM_ReadMapEntryFieldsOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    myReader d(f.payload);
    for (int i = 0; i < 5; ++i) d.readByte();
    d.readUTF();
    d.readByte();
    d.readShort();
    d.readShort();
    const int exits = d.readUnsignedByte();
    for (int i = 0; i < exits; ++i) {
      for (int k = 0; k < 4; ++k) d.readShort();
      d.readBool();
      d.readBool();
      d.readUTF();
    }
    const int mobs = d.readUnsignedByte();
    for (int i = 0; i < mobs; ++i) {
      for (int k = 0; k < 7; ++k) d.readByte();
      d.readLong();
      d.readByte();
      d.readLong();
      d.readShort();
      d.readShort();
      for (int k = 0; k < 3; ++k) d.readByte();
    }
    const int npcs = d.readUnsignedByte();
    for (int i = 0; i < npcs; ++i) {
      d.readByte();
      d.readShort();
      d.readShort();
      d.readByte();
      d.readShort();
    }
    // Counts are read unsigned: 200 items would come out as -56 from a signed byte.
    const int items = d.readUnsignedByte();
    for (int i = 0; i < items; ++i) {
      for (int k = 0; k < 4; ++k) d.readShort();
      // The record length depends on this value: -2 brings a trailing short, and missing it would
      // shift every later item.
      if (d.readInt() == -2) d.readShort();
    }
    benchmark::DoNotOptimize(d.posRead);
  }
}

BENCHMARK(BM_MapEntryToReadyScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMapEntryFieldsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvo
