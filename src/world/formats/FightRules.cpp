/*
 * Pure fight rules that depend on their arguments alone, so two sides given the same input reach
 * the same answer. Attack permission is settled by the map kind first and by the fighters' modes
 * only on ordinary maps. The choice of a restorative is a chain of bag searches, from the best fit
 * to the merely usable.
 */
#include "world/formats/FightRules.h"

#include <algorithm>
#include <cmath>

namespace kvo::formats {

int64_t manaNeed(int32_t manaUseType, int64_t manaUse, int64_t mpFull) {
  // Multiplying first keeps the precision: 15 percent of 250 is 3750 / 100 = 37, while dividing
  // first would give 30.
  return manaUseType == 1 ? mpFull * manaUse / 100 : manaUse;
}

int levelOfPower(int64_t power) {
  constexpr int64_t POWER_PER_LEVEL_STEP = 50;
  if (power <= 0) return 1;
  const int64_t steps = power / POWER_PER_LEVEL_STEP;
  // Power 450 makes 9 steps, root 3 and so level 4; 449 makes 8 steps and stays at level 3.
  auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(steps)));
  // The square root of a double may land one off for large values.
  while (root * root > steps) --root;
  while ((root + 1) * (root + 1) <= steps) ++root;
  return static_cast<int>(std::min<int64_t>(1 + root, MAX_LEVEL));
}

namespace {

bool teamsAtWar(const Fighter& a, const Fighter& b) {
  return (a.cTypePk == PK_PHE || a.cTypePk == PK_BANG) && a.cTypePk == b.cTypePk && a.cFlag != 0 && b.cFlag != 0 &&
         a.cFlag != b.cFlag;
}

// One direction is enough, so the hunted player may strike back.
bool oneIsHunting(const Fighter& a, const Fighter& b) { return a.killCharId == b.charId || b.killCharId == a.charId; }

}  // namespace

bool canAttackPlayer(const Fighter& me, const Fighter& other, MapKind map) {
  // Tested before the map kind, or a free-for-all map would let a player attack itself.
  if (me.charId == other.charId) return false;
  switch (map) {
    case MapKind::Safe:
      return false;
    case MapKind::Duel:
      return me.cTypePk == PK_THIDAU && other.cTypePk == PK_THIDAU;
    case MapKind::FreeForAll:
      return true;
    case MapKind::Boss:
      return me.cTypePk == PK_TUDO || other.cTypePk == PK_TUDO || oneIsHunting(me, other);
    case MapKind::Ordinary:
      break;
  }
  if (me.cTypePk == PK_TUDO || other.cTypePk == PK_TUDO || oneIsHunting(me, other)) return true;
  if (me.cTypePk == PK_THIDAU && other.cTypePk == PK_THIDAU) return true;
  if (me.cTypePk == PK_LUYENTAP && other.cTypePk == PK_LUYENTAP) return true;
  return teamsAtWar(me, other);
}

namespace {

enum class Restores { Hp, Mp };

// The first slot that restores `what` and, when `alone`, nothing else; -1 when none.
int firstRestoring(const std::vector<BagSlot>& bag, Restores what, bool alone) {
  for (size_t i = 0; i < bag.size(); ++i) {
    const auto& s = bag[i];
    if (s.type != TYPE_RESTORATIVE || s.quantity <= 0) continue;
    const int32_t mine = what == Restores::Hp ? s.hpPercent : s.mpPercent;
    const int32_t other = what == Restores::Hp ? s.mpPercent : s.hpPercent;
    // A slot restoring both passes only when alone is false, which saves it while a single-purpose
    // one is left.
    if (mine > 0 && (!alone || other == 0)) return static_cast<int>(i);
  }
  return -1;
}

int firstRestoringBoth(const std::vector<BagSlot>& bag) {
  for (size_t i = 0; i < bag.size(); ++i) {
    const auto& s = bag[i];
    if (s.type == TYPE_RESTORATIVE && s.quantity > 0 && s.hpPercent > 0 && s.mpPercent > 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Each search runs only while the earlier ones found nothing. With only HP short and a bag of a
// both-restorer followed by an HP-only item, the result is index 1, not 0.
int chooseRestorative(const std::vector<BagSlot>& bag, int64_t hp, int64_t hpFull, int64_t mp, int64_t mpFull) {
  const bool needHp = hp < hpFull, needMp = mp < mpFull;
  int found = -1;
  if (needHp && needMp) found = firstRestoringBoth(bag);
  if (found < 0 && needHp) found = firstRestoring(bag, Restores::Hp, true);
  if (found < 0 && needHp) found = firstRestoring(bag, Restores::Hp, false);
  if (found < 0 && needMp) found = firstRestoring(bag, Restores::Mp, true);
  if (found < 0 && needMp) found = firstRestoring(bag, Restores::Mp, false);
  return found;
}

}  // namespace kvo::formats
