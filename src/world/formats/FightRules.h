#pragma once
// The rules of a fight that client and server must decide alike, in one place for both:
// the mana a skill needs, the level a power reaches, whether one player may attack another (`isMeCanAttackOtherPlayer`)
// and which restorative the potion key drinks (`doUseHP`). docs/fighting.md has the tables.
#include <cstdint>
#include <vector>

#include "world/formats/WorldData.h"

namespace kvo::formats {

// ---- skills -----------------------------------------------------------------------------

// manaUseType 1: manaUse percent of the full mana (64-bit, integer division); any other
// type: manaUse itself.
int64_t manaNeed(int32_t manaUseType, int64_t manaUse, int64_t mpFull);

// ---- levels ------------------------------------------------------------------------------

inline constexpr int MAX_LEVEL = 50;
// 1 + floor(sqrt(power / 50)), at most MAX_LEVEL; 1 for no power.
int levelOfPower(int64_t power);

// ---- players against players ------------------------------------------------------------

// Fighting modes (`cTypePk`).
inline constexpr int8_t PK_NORMAL = 0, PK_PHE = 1, PK_BANG = 2, PK_THIDAU = 3, PK_LUYENTAP = 4, PK_TUDO = 5;

// What the rule looks at of a player.
struct Fighter {
  int32_t charId = 0;
  int8_t cTypePk = PK_NORMAL;
  int8_t cFlag = 0;                // the team flag of modes 1 and 2, 0 none
  int32_t killCharId = -9999;      // the player it was set on to kill, or none
};

// Whether `me` may attack `other` on a map of that kind.
bool canAttackPlayer(const Fighter& me, const Fighter& other, MapKind map);

// ---- items -----------------------------------------------------------------------------

// Template types a pick-up adds to the money instead of the bag.
inline constexpr int8_t TYPE_GOLD = 9, TYPE_GEMS = 10;
// The option of a timed item that raises the damage by param percent while its effect runs.
inline constexpr uint8_t DAMAGE_BOOST_OPTION = 7;
// The option that counts an item's crystal stars (param = stars), and the template types
// that take them: the equipment types up to TYPE_LAST_EQUIPMENT.
inline constexpr uint8_t STARS_OPTION = 107;
inline constexpr int8_t TYPE_LAST_EQUIPMENT = 4;

// ---- restoratives -----------------------------------------------------------------------

// Items of this template type restore HP or KI when used (the bag's "potions" and beans);
// what they restore are their options: RESTORE_HP and RESTORE_MP, param = percent of full.
inline constexpr int8_t TYPE_RESTORATIVE = 6;
inline constexpr uint8_t RESTORE_HP_OPTION = 5, RESTORE_MP_OPTION = 6;

// One bag slot as the rule sees it; an empty slot has quantity 0.
struct BagSlot {
  int8_t type = 0;
  int32_t quantity = 0;
  int32_t hpPercent = 0, mpPercent = 0;  // from the restore options
};

// The bag index the potion key drinks, or -1 for none: with HP and KI both short, a slot that
// restores both, else one for HP, else one for KI; with only HP short, an HP-only
// restorative, else any that restores HP; with only KI short, the same for KI; with nothing
// short, none. Among equals, the first slot of the bag.
int chooseRestorative(const std::vector<BagSlot>& bag, int64_t hp, int64_t hpFull, int64_t mp, int64_t mpFull);

}  // namespace kvo::formats
