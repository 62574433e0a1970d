// Motion driven by what the server reports: the first 40 bytes draw a 10 x 4 tile grid (the
// low bits of each byte are its flags), the rest are reported positions of another player
// (two 16-bit values each) and taps for the own character, each followed by game screen
// steps. Positions come straight off the wire, so any value must be walked without a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/Service.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "fuzz_variant.h"

using namespace kvo;

namespace {
constexpr int W = 10, H = 4;
constexpr int32_t FLAGS[] = {0, TileMap::T_TOP, TileMap::T_LEFT, TileMap::T_RIGHT, TileMap::T_BOTTOM,
                             TileMap::T_HALF, TileMap::T_TOP | TileMap::T_LEFT | TileMap::T_RIGHT,
                             TileMap::T_TOP | TileMap::T_HALF};

int16_t read16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < W * H) return 0;
  Main& main = fuzz::variant();
  TileMap& tm = main.tileMap();
  tm.setGrid(W, H, std::vector<uint8_t>(W * H, 1));
  for (int i = 0; i < W * H; ++i) tm.types[static_cast<size_t>(i)] = FLAGS[data[i] % 8];
  GameScr& gs = main.gameScr();
  main.mapState().resetAllvector();
  World& world = main.world();
  world.ischangingMap = world.isLockKey = false;
  auto me = world.myCharz();
  me->cx = me->cxSend = 100;
  me->cy = me->cySend = 48;
  me->statusMe = Char::A_FALL;
  me->cvx = me->cvy = me->delayFall = 0;
  auto other = std::make_shared<Char>();
  other->cx = 120;
  other->cy = 48;
  main.mapState().vCharInMap.addElement(other);
  for (size_t at = W * H; at + 5 <= size; at += 5) {
    const int16_t x = read16(data + at), y = read16(data + at + 2);
    const uint8_t how = data[at + 4];
    if (how & 1) other->moveTo(x, y, (how >> 1) & 1);
    else gs.checkClickMoveTo(x, y, 0);
    for (int s = 0; s < 1 + (how >> 4); ++s) gs.update();
  }
  return 0;
}
