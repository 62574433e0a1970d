/*
 * Derives a character's fighting values in a straight line from the level of its power, then lays
 * the potential-raised amounts on top.
 */
#include "Stats.h"

#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

constexpr int64_t BASE_HP = 200, BASE_MP = 100, BASE_DAMAGE = 20;
constexpr int64_t HP_PER_LEVEL = 20, MP_PER_LEVEL = 10, DAMAGE_PER_LEVEL = 3;

}  // namespace

Stats statsFor(int64_t power) {
  Stats s;
  s.level = formats::levelOfPower(power);
  // Level 1 keeps the base values; level 5 gives above = 4, so 280 HP, 140 KI, 32 damage and 9
  // defence.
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
