#pragma once
// A character's fighting values, all following from its power: the level, full HP and KI,
// the damage of one blow (the skills' damage is a percentage of it) and the chance of a
// critical blow.
#include <array>
#include <cstdint>

namespace kvo::server {

struct Stats {
  int level = 1;
  int64_t hpFull = 0, mpFull = 0, damage = 0;
  int32_t defence = 0;
  int8_t criticalPercent = 0;
};

// The level of formats::levelOfPower; each level above 1 adds 20 HP, 10 KI
// and 3 damage to 200 HP, 100 KI and 20 damage.
Stats statsFor(int64_t power);
// What potential raised of the base values, by index: HP, KI, damage, armour, critical.
using RaisedStats = std::array<int64_t, 5>;
// The values of that power with what potential raised added.
Stats statsFor(int64_t power, const RaisedStats& raised);

}  // namespace kvo::server
