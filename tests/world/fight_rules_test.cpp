// The fight rules client and server share: the mana a skill needs, who may attack whom, and
// what the potion key drinks.
#include <gtest/gtest.h>

#include "world/formats/FightRules.h"

namespace kvo::formats {
namespace {

TEST(FightRules, ManaNeed) {
  EXPECT_EQ(manaNeed(1, 10, 999), 99) << "a percentage of the full mana, rounded down";
  EXPECT_EQ(manaNeed(0, 10, 999), 10);
  EXPECT_EQ(manaNeed(2, 10, 999), 10) << "only type 1 is a percentage";
  EXPECT_EQ(manaNeed(1, 100, int64_t{1} << 40), int64_t{1} << 40) << "64-bit";
}

TEST(FightRules, WhoMayAttackWhom) {
  using K = MapKind;
  const struct {
    int8_t me, other;
    K map;
    bool allowed;
  } cases[] = {
      {PK_NORMAL, PK_NORMAL, K::Ordinary, false},
      {PK_TUDO, PK_NORMAL, K::Ordinary, true},    // a free fighter attacks anyone
      {PK_NORMAL, PK_TUDO, K::Ordinary, true},    // and anyone attacks it
      {PK_THIDAU, PK_THIDAU, K::Ordinary, true},  // duellists fight each other
      {PK_THIDAU, PK_NORMAL, K::Ordinary, false},
      {PK_LUYENTAP, PK_LUYENTAP, K::Ordinary, true},
      {PK_PHE, PK_PHE, K::Ordinary, false},       // teams without flags
      {PK_TUDO, PK_TUDO, K::Safe, false},         // nobody fights in a safe map
      {PK_THIDAU, PK_THIDAU, K::Safe, false},
      {PK_THIDAU, PK_THIDAU, K::Duel, true},
      {PK_TUDO, PK_NORMAL, K::Duel, false},       // an arena is for duels only
      {PK_NORMAL, PK_NORMAL, K::FreeForAll, true},
      {PK_TUDO, PK_NORMAL, K::Boss, true},
      {PK_THIDAU, PK_THIDAU, K::Boss, false},     // boss maps are no place for duels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.me} << " vs " << int{c.other} << " on kind " << int(c.map));
    EXPECT_EQ(canAttackPlayer({1, c.me}, {2, c.other}, c.map), c.allowed);
  }
  EXPECT_FALSE(canAttackPlayer({1, PK_TUDO}, {1, PK_TUDO}, K::FreeForAll)) << "never oneself";
  EXPECT_TRUE(canAttackPlayer({1, PK_PHE, 3}, {2, PK_PHE, 4}, K::Ordinary)) << "teams of two flags";
  EXPECT_FALSE(canAttackPlayer({1, PK_PHE, 3}, {2, PK_PHE, 3}, K::Ordinary)) << "one team";
  EXPECT_TRUE(canAttackPlayer({1, PK_NORMAL, 0, 2}, {2, PK_NORMAL}, K::Ordinary)) << "a kill target";
  EXPECT_FALSE(canAttackPlayer({1, PK_NORMAL, 0, 2}, {2, PK_NORMAL}, K::Safe));
}

TEST(FightRules, ThePotionKeyDrinksWhatIsShort) {
  const BagSlot hpPotion{TYPE_RESTORATIVE, 3, 50, 0}, mpPotion{TYPE_RESTORATIVE, 3, 0, 50},
      bean{TYPE_RESTORATIVE, 2, 100, 100}, shirt{0, 1, 0, 0}, emptyHpPotion{TYPE_RESTORATIVE, 0, 50, 0};
  const std::vector<BagSlot> all{shirt, bean, mpPotion, hpPotion};
  const struct {
    const char* what;
    std::vector<BagSlot> bag;
    int64_t hp, mp;  // of 100 each
    int expected;
  } cases[] = {
      {"HP short: the HP potion before the bean", all, 40, 100, 3},
      {"KI short: the KI potion", all, 100, 40, 2},
      {"both short: the bean", all, 40, 40, 1},
      {"both short, no bean: HP first", {mpPotion, hpPotion}, 40, 40, 1},
      {"HP short, only a bean", {shirt, bean}, 40, 100, 1},
      {"HP short, only a KI potion", {mpPotion}, 40, 100, -1},
      {"nothing short", all, 100, 100, -1},
      {"an empty stack is no potion", {emptyHpPotion, bean}, 40, 100, 1},
      {"no bag", {}, 10, 10, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseRestorative(c.bag, c.hp, 100, c.mp, 100), c.expected);
  }
}

}  // namespace
}  // namespace kvo::formats
