// Monsters: hits, misses, attacks on characters, deaths with drops, respawns, flags.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"

namespace kvo::test::dispatch {
namespace {

// Damage 1 marks the end of the message. The HP is still set, but no text is shown, and a handler
// that went on to the critical flag would read past the payload.
TEST(HandlerMob, HitWithDamageOneReadsNothingMore) {
  Harness v;
  DispatchLog log;
  auto m = v.addMob(10);
  v.dispatch(-9, v.payload().b(0).ls(500).ls(1));  // no critical flag, no effect
  EXPECT_EQ(m->hp, 500);
  EXPECT_TRUE(v.map().events.empty());
  EXPECT_FALSE(log.contains("LOI NONG"));
}

// All rows set HP 400 and differ in what is shown. Damage 0 gives the miss text and no animation,
// other damage gives its negative number and one animation, and an effect id of -1 plays no
// effect.
TEST(HandlerMob, HitTexts) {
  struct Case {
    int64_t damage;
    bool critical;
    int8_t effect;
    std::string text;
    int32_t color;
    size_t effects, animations;
  };
  const Case cases[] = {
      {0, false, -1, "Hụt", WorldEvent::MISS, 0, 0},
      {25, false, -1, "-25", WorldEvent::ORANGE, 0, 1},
      {25, true, 12, "-25", WorldEvent::CRITICAL, 1, 1},
  };
  for (const Case& k : cases) {
    Harness v;
    v.addMob(10);
    v.dispatch(-9, v.payload().b(0).ls(400).ls(k.damage).bo(k.critical).b(k.effect));
    auto texts = v.events(WorldEvent::Kind::FloatingText);
    ASSERT_EQ(texts.size(), 1u) << k.damage;
    EXPECT_EQ(texts[0].text, k.text);
    EXPECT_EQ(texts[0].color, k.color);
    EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect).size(), k.effects);
    EXPECT_EQ(v.events(WorldEvent::Kind::Animation).size(), k.animations);
  }
}

// The list has one monster, so 5 is past its end. 200 does not fit a signed byte and would read as
// -56, which is outside the list as well.
TEST(HandlerMob, IndexOutsideTheListIsIgnored) {
  Harness v;
  DispatchLog log;
  v.addMob(10);
  v.dispatch(-9, v.payload().b(5).ls(1).ls(9).bo(false).b(-1));
  v.dispatch(45, v.payload().b(200).i(3));
  EXPECT_TRUE(v.map().events.empty());
  EXPECT_FALSE(log.contains("LOI NONG"));
}

// The miss message sends the new HP and no damage; the text is always the miss text.
TEST(HandlerMob, MissSetsHp) {
  Harness v;
  auto m = v.addMob(10);
  v.dispatch(45, v.payload().b(0).i(321));
  EXPECT_EQ(m->hp, 321);
  EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).at(0).text, "Hụt");
}

// The second blow depends on the first, which leaves the monster in its attack state. Until that
// attack lands, the new HP waits in cHPNew.
TEST(HandlerMob, AttackOnACharacterThenAHitWhileBusy) {
  Harness v;
  auto m = v.addMob(10);
  auto ch = v.addChar(3);
  ch->cHP = 1000;
  v.dispatch(-10, v.payload().b(0).i(3).ls(900).ls(50));
  // The message gives the HP left, not the damage, which follows from the old value: 1000 - 900 =
  // 100.
  EXPECT_EQ(m->dame, 100);
  EXPECT_EQ(ch->cHPNew, 900);
  EXPECT_EQ(ch->cHP, 1000);  // the attack animation lands it later
  EXPECT_EQ(ch->cMP, 50);
  EXPECT_EQ(m->status, Mob::MA_ATTACK);
  EXPECT_EQ(m->cFocus.lock(), ch);

  // The payload stops after the HP, so MP has to stay at the 50 set by the first blow.
  v.dispatch(-10, v.payload().b(0).i(3).ls(850));  // busy: the hit lands at once, no MP
  EXPECT_EQ(ch->cHP, 850);
  EXPECT_EQ(ch->cMP, 50);
}

// This message has no character id because it means the own character. Damage is again the
// difference, 500 - 450 = 50, and a character still marked dead must be freed by it.
TEST(HandlerMob, AttackOnTheOwnCharacterClearsDeathAndKeyLock) {
  Harness v;
  auto m = v.addMob(10);
  auto mine = v.meAs(1);
  mine->cHP = 500;
  mine->isDie = true;
  v.w().isLockKey = true;
  v.dispatch(-11, v.payload().b(0).ls(450));
  EXPECT_FALSE(mine->isDie);
  EXPECT_FALSE(v.w().isLockKey);
  EXPECT_EQ(m->dame, 50);
  EXPECT_EQ(mine->cHPNew, 450);
}

// Monster 0 dies from a critical 77 and leaves two items of template 3: 501 for character 1 and
// 502 with owner -1. Two tests share the payload, so one shows it working and the other shows it
// ignored.
Payload deathWithDrops(Harness& v) {
  return v.payload().b(0).ls(77).bo(true).b(2).s(501).s(3).s(310).s(205).i(1).s(502).s(3).s(900).s(205).i(-1);
}

TEST(HandlerMob, DeathDropsItemsAndClearsFocusNearTheOwnCharacter) {
  Harness v;
  v.addItemTemplate(3, Item::TYPE_GOLD, "Vàng");
  auto m = v.addMob(10, 300, 200);
  // The own character stands 20 to the right of the monster and 10 below it, near enough for the
  // death to clear its focus, even though that focus is another character.
  auto mine = v.meAs(1, 320, 210);
  mine->charFocus = v.addChar(4);
  v.dispatch(-12, deathWithDrops(v));
  EXPECT_EQ(m->status, Mob::MA_DEADFLY);
  EXPECT_TRUE(m->isDie);
  EXPECT_EQ(m->countDie, 1);
  ASSERT_EQ(v.map().vItemMap.size(), 2);
  auto drop = v.map().findItemMap(501);
  // A drop starts at the monster, x 300, and moves to the point in the message, 310.
  EXPECT_EQ(drop->x, 300);
  EXPECT_EQ(drop->xEnd, 310);
  EXPECT_EQ(drop->playerId, 1);
  EXPECT_TRUE(v.map().findItemMap(502)->belongsToNobody());
  EXPECT_FALSE(mine->charFocus.lock());
  EXPECT_EQ(v.events(WorldEvent::Kind::FloatingText).at(0).color, WorldEvent::CRITICAL);
}

// The payload is complete, and still neither the death nor its two drops may count. Handling the
// drops apart from the state check would put them on the ground.
TEST(HandlerMob, DeathOfAMonsterInStateZeroIsIgnoredDropsIncluded) {
  Harness v;
  auto m = v.addMob(10, 300, 200, Mob::MA_INHELL);
  v.dispatch(-12, deathWithDrops(v));
  EXPECT_EQ(v.map().vItemMap.size(), 0);
  EXPECT_EQ(m->countDie, 0);
  EXPECT_TRUE(v.map().events.empty());
}

// The payload is index, sys, boss level and HP. Sent to the living monster it must change nothing,
// or HP 1000 would fall to 10.
TEST(HandlerMob, RespawnOnlyForADeadMonster) {
  Harness v;
  auto alive = v.addMob(10);
  auto dead = v.addMob(11, 50, 60, Mob::MA_DEADFLY);
  // Moved away on purpose: the respawn has to bring it back to 50, the place it was added at,
  // since the message holds no position.
  dead->x = 999;
  v.dispatch(-13, v.payload().b(0).b(2).b(0).ls(10));
  v.dispatch(-13, v.payload().b(1).b(3).b(1).ls(700));
  EXPECT_EQ(alive->hp, 1000);
  EXPECT_EQ(alive->sys, 0);
  EXPECT_EQ(dead->status, Mob::MA_WALK);
  EXPECT_EQ(dead->x, 50);
  EXPECT_EQ(dead->hp, 700);
  EXPECT_EQ(dead->sys, 3);
  EXPECT_EQ(dead->levelBoss, 1);
  // Only a value of at least 0 is required, so the exact effect is left open for a monster of boss
  // level 1.
  EXPECT_GE(dead->superEffect, 0);
  EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect).at(0).id, 60);
}

// The monster goes straight to MA_INHELL when its item falls. One already in that state yields
// nothing, so a repeated message cannot drop a second item.
TEST(HandlerMob, DropWithEffect) {
  Harness v;
  auto m = v.addMob(10);
  auto gone = v.addMob(11, 1, 1, Mob::MA_INHELL);
  v.dispatch(74, v.payload().b(0).s(600).s(3).s(320).s(200));
  v.dispatch(74, v.payload().b(1).s(601).s(3).s(320).s(200));
  EXPECT_EQ(m->status, Mob::MA_INHELL);
  EXPECT_TRUE(v.map().findItemMap(600));
  EXPECT_FALSE(v.map().findItemMap(601));
}

// A pointer to member lets one loop test five commands, each tied to its own flag. Both directions
// are sent, so a handler that only ever sets the flag fails.
TEST(HandlerMob, StateFlags) {
  struct Case {
    int8_t cmd;
    bool Mob::*flag;
  };
  const Case cases[] = {{81, &Mob::isDisable}, {82, &Mob::isDontMove}, {85, &Mob::isFire},
                        {86, &Mob::isIce}, {87, &Mob::isWind}};
  for (const Case& k : cases) {
    Harness v;
    auto m = v.addMob(10);
    v.dispatch(k.cmd, v.payload().b(0).bo(true));
    EXPECT_TRUE((*m).*k.flag) << int(k.cmd);
    v.dispatch(k.cmd, v.payload().b(0).bo(false));
    EXPECT_FALSE((*m).*k.flag) << int(k.cmd);
    // Only the end of ice plays an effect (77).
    auto effects = v.events(WorldEvent::Kind::ServerEffect);
    // Effects are collected after both messages, so the count of 1 for ice covers its start and
    // its end together.
    EXPECT_EQ(effects.size(), k.cmd == 86 ? 1u : 0u) << int(k.cmd);
  }
}

// The first two messages address the monster by list index, 0. The hold message uses 40, the id
// given to addMob, which as an index would be outside this list of one.
TEST(HandlerMob, MaxHpBossLevelAndHoldById) {
  Harness v;
  auto m = v.addMob(40);
  v.dispatch(-84, v.payload().b(0).i(5000));
  v.dispatch(-75, v.payload().b(0).b(2));
  EXPECT_EQ(m->maxHp, 5000);
  EXPECT_EQ(m->levelBoss, 2);
  // Switching on carries an extra short, 30; switching off ends after the id.
  v.dispatch(-112, v.payload().b(1).b(40).s(30));
  EXPECT_TRUE(m->holdEffect);
  v.dispatch(-112, v.payload().b(0).b(40));
  EXPECT_FALSE(m->holdEffect);
}

}  // namespace
}  // namespace kvo::test::dispatch
