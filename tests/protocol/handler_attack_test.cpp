// Skills used by characters and the hits they cause.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"

namespace kvo::test::dispatch {
namespace {

TEST(HandlerAttack, SkillOnMobsWithFewerThanTenCharacters) {
  Harness v;
  auto attacker = v.addChar(5, 100, 100);
  // Messages name monsters by their position in the map's list, so the order of these two calls
  // gives them indexes 0 and 1.
  auto m0 = v.addMob(20, 50, 100);
  auto m1 = v.addMob(21, 150, 100);
  auto c1 = v.addChar(6);
  auto c2 = v.addChar(7);
  attacker->charFocus = c1;
  // Skill 3 with three monster indexes, 0, 9 and 1. The character ids after them have no count and
  // run to the end of the message.
  v.dispatch(-4, v.payload().i(5).b(3).b(3).b(0).b(9).b(1).i(6).i(7));
  EXPECT_EQ(attacker->skillPaintIndex, 3);
  ASSERT_EQ(attacker->attMobs.size(), 2u);  // index 9 names no monster
  EXPECT_EQ(attacker->attMobs[1].lock(), m1);
  ASSERT_EQ(attacker->attChars.size(), 2u);
  EXPECT_EQ(attacker->attChars[1].lock(), c2);
  EXPECT_EQ(attacker->mobFocus.lock(), m0);
  EXPECT_FALSE(attacker->charFocus.lock());
  // The monster stands at x 50 and the attacker at 100, so it faces left.
  EXPECT_EQ(attacker->cdir, -1);  // toward the first monster
}

TEST(HandlerAttack, SkillUseReadsUpToTenMonsters) {
  Harness v;
  auto attacker = v.addChar(5);
  for (int i = 0; i < 12; ++i) v.addMob(i);
  Payload p = v.payload();
  p.i(5).b(1);
  // No count precedes the indexes; twelve are sent and the last two must be ignored.
  for (int i = 0; i < 12; ++i) p.b(i);
  v.dispatch(54, p);
  EXPECT_EQ(attacker->attMobs.size(), 10u);
}

TEST(HandlerAttack, SkillOnCharactersByAnotherCharacter) {
  Harness v;
  auto attacker = v.addChar(5);
  auto a = v.addChar(6);
  auto b = v.addChar(7);
  // Set beforehand to show that a skill on characters takes the focus away from a monster.
  attacker->mobFocus = v.addMob(1);
  // Two victims, then one damage block with 300 points, a death flag and a critical flag. The
  // block applies to the last victim, 7, so character 6 stays undamaged.
  v.dispatch(-60, v.payload().i(5).b(2).b(2).i(6).i(7).b(1).b(0).ls(300).bo(true).bo(false));
  EXPECT_EQ(attacker->attChars.size(), 2u);
  EXPECT_EQ(attacker->charFocus.lock(), a);
  EXPECT_FALSE(attacker->mobFocus.lock());
  EXPECT_EQ(b->damHP, 300);
  EXPECT_TRUE(b->isDieHit);
  EXPECT_EQ(a->damHP, 0);
  EXPECT_EQ(v.events(WorldEvent::Kind::Animation).back().charId, 7);
}

TEST(HandlerAttack, SkillOnTheOwnCharacterDuringAutoPlayAsksForAnotherZone) {
  Harness v;
  auto mine = v.meAs(1);
  v.addChar(5);
  // Both switches are on, as for a player whose auto play is running.
  v.map().isAutoPlay = v.map().canAutoPlay = true;
  v.dispatch(-60, v.payload().i(5).b(0).b(1).i(1).b(1).b(1).ls(50).bo(true).bo(true));
  EXPECT_TRUE(v.map().isChangeZone);
  EXPECT_EQ(v.sent.last(cmd::toServer::CHANGE_ZONE), (ByteArray{-1})) << "any other zone";
  EXPECT_EQ(mine->damHP, 50);
  EXPECT_TRUE(mine->isCrit);
  EXPECT_TRUE(v.w().isLockKey);  // the own character died
  EXPECT_TRUE(v.events(WorldEvent::Kind::Animation).size() == 1u);  // extra byte: no hit
  // A second hit does not ask again while the change is pending.
  v.dispatch(-60, v.payload().i(5).b(0).b(1).i(1).b(0));
  EXPECT_EQ(v.sent.count(cmd::toServer::CHANGE_ZONE), 1);
}

TEST(HandlerAttack, SkillByTheOwnCharacterNamesOneVictim) {
  Harness v;
  auto mine = v.meAs(1);
  auto victim = v.addChar(9);
  // When the own character attacks, one victim id follows although the byte in the place of the
  // count is 0.
  v.dispatch(-60, v.payload().i(1).b(0).b(0).i(9).b(0));
  ASSERT_EQ(mine->attChars.size(), 1u);
  EXPECT_EQ(mine->charFocus.lock(), victim);
}

TEST(HandlerAttack, CharacterHit) {
  // The rows vary one thing each: an ordinary hit, a hit without damage that brings an effect, and
  // a hit under PK_LUYENTAP, which shows no damage text.
  struct Case {
    int64_t damage;
    int8_t pkType;
    int8_t effect;
    size_t texts, animations, effects;
  };
  const Case cases[] = {{40, Char::PK_NORMAL, -1, 1, 1, 0}, {0, Char::PK_NORMAL, 5, 1, 0, 1},
                        {40, Char::PK_LUYENTAP, -1, 0, 1, 0}};
  for (const Case& k : cases) {
    // A fresh harness for each row keeps events from adding up.
    Harness v;
    auto ch = v.addChar(3);
    ch->cTypePk = k.pkType;
    v.dispatch(56, v.payload().i(3).ls(60).ls(k.damage).bo(false).b(k.effect));
    // The message carries the remaining HP; damage is not subtracted from it, so every row ends at
    // 60.
    EXPECT_EQ(ch->cHP, 60);
    EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).size(), k.texts);
    EXPECT_EQ(v.events(WorldEvent::Kind::Animation).size(), k.animations);
    EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect).size(), k.effects);
  }
}

}  // namespace
}  // namespace kvo::test::dispatch
