#pragma once
// A boss standing in a zone: a fighter of the server's own that players see as a character
// (a negative char id, the free-fighting mode), with its kind's HP and blows. It fights the
// last player who hit it, else whoever comes near; beaten, it lies there a moment and goes.
#include <cstddef>
#include <cstdint>

namespace kvo::server {

struct Boss {
  static constexpr int32_t NO_TARGET = -1;
  size_t kind = 0;  // index into GameContent::bosses
  int32_t id = 0;   // its char id, below 0
  int64_t hp = 0, maxHp = 0;
  int16_t x = 0, y = 0;
  int32_t target = NO_TARGET;
  int64_t nextAttack = 0, nextStep = 0;
  int64_t goneAt = 0;  // beaten: when it leaves the zone; 0 while it fights
  bool alive() const { return hp > 0; }
};

}  // namespace kvo::server
