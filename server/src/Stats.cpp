#include "Stats.h"

#include <algorithm>
#include <cmath>

namespace kvo::server {

namespace {

constexpr int64_t POWER_PER_LEVEL_STEP = 50;
constexpr int64_t BASE_HP = 200, BASE_MP = 100, BASE_DAMAGE = 20;
constexpr int64_t HP_PER_LEVEL = 20, MP_PER_LEVEL = 10, DAMAGE_PER_LEVEL = 3;

int levelFor(int64_t power) {
  if (power <= 0) return 1;
  auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(power / POWER_PER_LEVEL_STEP)));
  // The square root of a double may land one off for large values.
  while (root * root > power / POWER_PER_LEVEL_STEP) --root;
  while ((root + 1) * (root + 1) <= power / POWER_PER_LEVEL_STEP) ++root;
  return static_cast<int>(std::min<int64_t>(1 + root, Stats::MAX_LEVEL));
}

}  // namespace

Stats statsFor(int64_t power) {
  Stats s;
  s.level = levelFor(power);
  const int64_t above = s.level - 1;
  s.hpFull = BASE_HP + HP_PER_LEVEL * above;
  s.mpFull = BASE_MP + MP_PER_LEVEL * above;
  s.damage = BASE_DAMAGE + DAMAGE_PER_LEVEL * above;
  s.defence = static_cast<int32_t>(5 + above);
  s.criticalPercent = 5;
  return s;
}

Stats statsFor(int64_t power, const RaisedStats& raised) {
  Stats s = statsFor(power);
  s.hpFull += raised[0];
  s.mpFull += raised[1];
  s.damage += raised[2];
  s.defence = static_cast<int32_t>(s.defence + raised[3]);
  s.criticalPercent = static_cast<int8_t>(s.criticalPercent + raised[4]);
  return s;
}

}  // namespace kvo::server
