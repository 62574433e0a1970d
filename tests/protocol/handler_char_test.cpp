// Characters on the map: arrival (-5), departure (-6), moves, deaths, revival, teleports
// and the -30 updates of another character.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"

namespace kvo::test::dispatch {
namespace {

// The character record followed by what -5 adds after it.
Payload& charRecord(Payload& p, const std::string& name, int64_t hp, int16_t x, int16_t y,
                    int bag = 7, int effects = 0) {
  // The order is fixed by the reader. Among the values checked later are level 12, gender 2, head
  // 31, leg 44 and the buffs 3 and 4. The -1 between full HP and leg is the body, which has to be
  // replaced by a default part.
  p.b(12).bo(false).b(Char::PK_NORMAL).b(1).b(2).s(31).t(name).ls(hp).ls(5000).s(-1).s(44).b(bag).b(9)
      .s(x).s(y).s(3).s(4).b(effects);
  // Each effect is its template id, two ints and a short; the second int, 60, is read back as
  // timeLenght.
  for (int i = 0; i < effects; ++i) p.b(5).i(100).i(60).s(9);
  return p;
}

Payload enterPayload(Harness& v, int32_t id, int32_t clan, int16_t mount = -1, int bag = 7,
                     int effects = 0) {
  Payload p = v.payload();
  p.i(id).i(clan);
  charRecord(p, "Lan", 800, 120, 240, bag, effects);
  // After the mount come flag 2, isNhapThe, aura 17, set effect 3 and hat 21. One more byte, the
  // tick, is optional; callers append it when they need it.
  p.b(0).b(1).s(mount).b(2).b(1).s(17).b(3).s(21);
  return p;
}

TEST(HandlerChar, EnterReadsTheRecordAndItsTail) {
  Harness v;
  // The record carries only the template id 5. Its type is looked up in this table, so it must be
  // filled before the character arrives.
  v.w().effTemplateTypes[5] = 11;  // an invisibility effect
  v.dispatch(-5, enterPayload(v, 42, 9, -1, 7, 1));

  auto ch = v.map().findCharInMap(42);
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->clevel, 12);
  EXPECT_EQ(ch->cgender, 2);
  EXPECT_EQ(ch->head, 31);
  EXPECT_EQ(ch->cName, "Lan");
  EXPECT_EQ(ch->cHP, 800);
  EXPECT_EQ(ch->cHPFull, 5000);
  EXPECT_NE(ch->body, -1);  // default part
  EXPECT_EQ(ch->leg, 44);
  EXPECT_EQ(ch->cx, 120);
  EXPECT_EQ(ch->ySd, 240);
  EXPECT_EQ(ch->eff5BuffMp, 4);
  ASSERT_EQ(ch->vEff.size(), 1);
  EXPECT_EQ(ch->vEff.elementAt(0).timeLenght, 60);
  EXPECT_TRUE(ch->isInvisiblez);
  EXPECT_TRUE(ch->isMonkey);
  EXPECT_FALSE(ch->isHaveMount);
  EXPECT_EQ(ch->cFlag, 2);
  EXPECT_TRUE(ch->isNhapThe);
  EXPECT_EQ(ch->idAuraEff, 17);
  EXPECT_EQ(ch->idEff_Set_Item, 3);
  EXPECT_EQ(ch->idHat, 21);
  EXPECT_FALSE(ch->isTichXanh);  // no trailing byte
  EXPECT_FALSE(ch->isCopy);
  EXPECT_EQ(dynamic_cast<Giant*>(ch.get()), nullptr);
}

TEST(HandlerChar, EnterVariants) {
  // Clan -100 gives a Giant and clan -2 a copy. Mounts 349, 532 and 396 each set one kind flag and
  // leave idMount at -1, while an id above ID_NEW_MOUNT is kept as it is. Bags 201 and 254 become
  // effects; 255 and 0 do not.
  struct Case {
    int32_t clan;
    int16_t mount;
    int bag;
    bool tick;
    bool giant, copy, mountVip, special, event;
    int16_t idMount;
    int32_t bagEffect;
  };
  const Case cases[] = {
      {-100, 349, 201, true, true, false, true, false, false, -1, 201},
      {-2, 532, 255, false, false, true, false, true, false, -1, -1},
      {3, 396, 254, true, false, false, false, false, true, -1, 254},
      {3, Char::ID_NEW_MOUNT + 5, 0, false, false, false, false, false, false, Char::ID_NEW_MOUNT + 5, -1},
  };
  for (const Case& k : cases) {
    Harness v;
    Payload p = enterPayload(v, 8, k.clan, k.mount, k.bag);
    if (k.tick) p.b(1);
    v.dispatch(-5, p);
    auto ch = v.map().findCharInMap(8);
    ASSERT_TRUE(ch) << k.clan;
    // The clan id decides the class of the object, so it must be known before the character is
    // created.
    EXPECT_EQ(dynamic_cast<Giant*>(ch.get()) != nullptr, k.giant) << k.clan;
    EXPECT_EQ(ch->isCopy, k.copy) << k.clan;
    EXPECT_TRUE(ch->isHaveMount);
    EXPECT_EQ(ch->isMountVip, k.mountVip) << k.mount;
    EXPECT_EQ(ch->isSpeacialMount, k.special) << k.mount;
    EXPECT_EQ(ch->isEventMount, k.event) << k.mount;
    EXPECT_EQ(ch->idMount, k.idMount) << k.mount;
    EXPECT_EQ(ch->bagEffect, k.bagEffect) << k.bag;
    EXPECT_EQ(ch->isTichXanh, k.tick);
  }
}

TEST(HandlerChar, EnterTwiceKeepsOneEntryAndTheSummonedMonsterFollows) {
  Harness v;
  auto pet = v.addMob(77);
  pet->isMobMe = true;
  // The monster is on the map before its owner, so arrival has to find it by this id and link
  // both.
  pet->ownerCharId = 42;
  v.dispatch(-5, enterPayload(v, 42, 1));
  v.dispatch(-5, enterPayload(v, 42, 1));
  EXPECT_EQ(v.map().vCharInMap.size(), 1);
  auto ch = v.map().findCharInMap(42);
  EXPECT_EQ(ch->mobMe, pet);
  // It was moved to the x of the arriving character's record.
  EXPECT_EQ(pet->x, 120);
}

TEST(HandlerChar, EnterReadsLongsAsIntsWhenTheSwitchIsOn) {
  Harness v;
  // Switched on before the payload is built, as writer and reader must agree on the width.
  v.readOptions.longAsInt = true;
  v.dispatch(-5, enterPayload(v, 3, 1));
  auto ch = v.map().findCharInMap(3);
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->cHP, 800);
  // The hat is the last field; a wrong width for either HP value would shift it.
  EXPECT_EQ(ch->idHat, 21);
}

TEST(HandlerChar, LeaveRemovesUnlessUsingAShip) {
  Harness v;
  v.addChar(1);
  auto ship = v.addChar(2);
  // A character on a ship must stay on the map after -6, because its departure is still being
  // drawn.
  ship->isUsePlane = true;
  v.dispatch(-6, v.payload().i(1));
  v.dispatch(-6, v.payload().i(2));
  EXPECT_FALSE(v.map().findCharInMap(1));
  EXPECT_TRUE(v.map().findCharInMap(2));
  auto effects = v.events(WorldEvent::Kind::ServerEffect);
  ASSERT_EQ(effects.size(), 1u);  // only the one that walked away
  EXPECT_EQ(effects[0].id, 60);
  EXPECT_EQ(effects[0].charId, 1);
}

TEST(HandlerChar, MoveDieAndRevive) {
  Harness v;
  auto ch = v.addChar(4);
  auto mine = v.meAs(9);
  mine->cHPFull = 300;
  // A fixed clock makes lastUpdateTime predictable; it is reset right after the message so later
  // steps and tests run on real time.
  mSystem::setClock([] { return int64_t{123456}; });
  v.dispatch(-7, v.payload().i(4).s(150).s(260));
  mSystem::setClock({});
  // A move is queued as a point to walk to, while death and revival below set the position at
  // once.
  ASSERT_EQ(ch->vMovePoints.size(), 1);
  EXPECT_EQ(ch->vMovePoints.elementAt(0).yEnd, 260);
  EXPECT_EQ(ch->lastUpdateTime, 123456);

  v.dispatch(-8, v.payload().i(4).b(2).s(10).s(20));
  EXPECT_EQ(ch->cPk, 2);
  EXPECT_TRUE(ch->isDie);
  EXPECT_EQ(ch->cx, 10);

  v.dispatch(84, v.payload().i(4).s(30).s(40));
  // The message has no HP, so the own character is refilled from cHPFull, 300.
  v.dispatch(84, v.payload().i(9).s(70).s(80));
  EXPECT_FALSE(ch->isDie);
  EXPECT_EQ(ch->statusMe, Char::A_STAND);
  EXPECT_EQ(ch->cy, 40);
  EXPECT_EQ(mine->cx, 70);
  EXPECT_EQ(mine->cHP, 300);
}

TEST(HandlerChar, TeleportKinds) {
  // Kind 0 changes nothing, 1 and 3 depart with an animation, and 2 hides the character. For the
  // own character, kinds 1 to 3 also lock the keys for a number of ticks and stop the reading of
  // messages; for another, a departure sets isUsePlane instead.
  struct Case {
    bool own;
    int kind;
    int32_t lockTick;
    bool stopRead, usePlane, hidden, departs;
  };
  const Case cases[] = {
      {true, 0, 0, false, false, false, false},  {true, 1, 200, true, false, false, true},
      {true, 2, 50, true, false, true, false},   {true, 3, 200, true, false, false, true},
      {false, 0, 0, false, false, false, false}, {false, 1, 0, false, true, false, true},
      {false, 2, 0, false, false, true, false},  {false, 3, 0, false, true, false, true},
  };
  for (const Case& k : cases) {
    Harness v;
    auto mine = v.meAs(1);
    auto other = v.addChar(2);
    v.dispatch(-65, v.payload().i(k.own ? 1 : 2).b(k.kind));
    // A reference to whichever character the row moves, so one set of checks serves both halves of
    // the table.
    auto& ch = k.own ? mine : other;
    EXPECT_EQ(v.map().lockTick, k.lockTick) << k.own << k.kind;
    EXPECT_EQ(v.c().isStopReadMessage.load(), k.stopRead) << k.own << k.kind;
    EXPECT_EQ(ch->isUsePlane, k.usePlane) << k.own << k.kind;
    EXPECT_EQ(ch->isHide, k.hidden) << k.own << k.kind;
    EXPECT_EQ(v.events(WorldEvent::Kind::Animation).size(), k.departs ? 1u : 0u) << k.own << k.kind;
  }
}

TEST(HandlerChar, TransformationStartsAndEnds) {
  Harness v;
  auto ch = v.addChar(5);
  ch->head = 1;
  ch->body = 2;
  ch->leg = 3;
  // Head 10 and leg 30 replace the old parts; the -1 in between keeps body 2.
  v.dispatch(-90, v.payload().b(1).i(5).s(10).s(-1).s(30).b(0));
  EXPECT_TRUE(ch->isMask);
  EXPECT_EQ(ch->head, 10);
  EXPECT_EQ(ch->body, 2);
  EXPECT_EQ(ch->leg, 30);
  // The end message carries no parts: the original head and leg must have been remembered when the
  // mask was put on.
  v.dispatch(-90, v.payload().b(-1).i(5));
  EXPECT_FALSE(ch->isMask);
  EXPECT_FALSE(ch->isMonkey);
  EXPECT_EQ(ch->head, 1);
  EXPECT_EQ(ch->leg, 3);
}

TEST(HandlerChar, SubCommandUpdatesOfACharacter) {
  Harness v;
  auto ch = v.addChar(6);
  auto mine = v.meAs(1);

  Payload full = v.sub(7);
  // Clan -2 marks a copy here too, just as on arrival.
  full.i(6).i(-2);
  charRecord(full, "Mai", 0, 33, 44);
  full.s(5).b(6).s(7);
  v.dispatch(-30, full);
  // Later steps go on checking the pointer taken at the start, so the refresh must fill the
  // existing object and not put a new one in its place.
  auto refreshed = v.map().findCharInMap(6);
  EXPECT_EQ(refreshed->cName, "Mai");
  EXPECT_EQ(refreshed->statusMe, Char::A_DEAD);  // HP 0
  EXPECT_TRUE(refreshed->isCopy);
  EXPECT_EQ(refreshed->idHat, 7);

  v.dispatch(-30, v.sub(8).i(6).b(9));
  EXPECT_EQ(ch->cspeedGoc, 9);
  v.dispatch(-30, v.sub(9).i(6).ls(70).ls(90));
  EXPECT_EQ(ch->cHP, 70);
  EXPECT_EQ(ch->cHPFull, 90);
  // Subs 10, 11 and 12 share one layout, HP, full HP and two buffs, and differ in the part that
  // ends it: weapon, body or leg. As in the full record, a body of -1 means the default part.
  v.dispatch(-30, v.sub(10).i(6).ls(1).ls(2).s(3).s(4).s(55));
  v.dispatch(-30, v.sub(11).i(6).ls(1).ls(2).s(3).s(4).s(-1));
  v.dispatch(-30, v.sub(12).i(6).ls(1).ls(2).s(3).s(4).s(66));
  EXPECT_EQ(ch->wp, 55);
  EXPECT_NE(ch->body, -1);
  EXPECT_EQ(ch->leg, 66);
  EXPECT_EQ(ch->eff5BuffHp, 3);
  // The same values without a part at the end, and for the own character.
  v.dispatch(-30, v.sub(13).i(1).ls(11).ls(22).s(5).s(6));
  EXPECT_EQ(mine->cHPFull, 22);
  EXPECT_EQ(mine->eff5BuffMp, 6);

  // Events pile up on the map, so they are cleared before each group that counts them.
  v.map().events.clear();
  // The byte after the HP picks the display: 1 gives two server effects, while 2 below gives one
  // animation.
  v.dispatch(-30, v.sub(14).i(6).ls(40).b(1).ls(100));
  EXPECT_EQ(ch->cHP, 40);
  ASSERT_EQ(v.events(WorldEvent::Kind::ServerEffect).size(), 2u);
  EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect)[1].id, 104);
  v.dispatch(-30, v.sub(14).i(6).ls(30).b(2).ls(100));
  EXPECT_EQ(v.events(WorldEvent::Kind::Animation).size(), 1u);

  v.map().events.clear();
  // Besides HP, this update moves the character, directly and not through a walk.
  v.dispatch(-30, v.sub(15).i(6).ls(10).ls(20).s(300).s(400));
  EXPECT_EQ(ch->cx, 300);
  EXPECT_EQ(ch->cy, 400);
  ASSERT_EQ(v.events(WorldEvent::Kind::ServerEffect).size(), 1u);
  EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect)[0].id, 109);
}

TEST(HandlerChar, PositionsAndHpOfSeveralCharacters) {
  Harness v;
  auto a = v.addChar(1);
  auto b = v.addChar(2);
  // Three entries, the middle one for id 99, which is not on the map. Its fields must still be
  // read, or the entry of character 2 would start at the wrong byte.
  v.dispatch(18, v.payload().b(3).i(1).s(10).s(11).ls(100).i(99).s(0).s(0).ls(5).i(2).s(20).s(21).ls(200));
  EXPECT_EQ(a->cx, 10);
  EXPECT_EQ(a->cHPShow, 100);
  EXPECT_EQ(b->cy, 21);
  EXPECT_EQ(b->cHP, 200);
}

TEST(HandlerChar, FightingModeAndKillTargets) {
  Harness v;
  v.tileMap.mapID = 1;  // an ordinary map: the fighting modes decide
  auto mine = v.meAs(1);
  auto other = v.addChar(2);
  // Set first because the other character becomes the target only once both are in this mode.
  mine->cTypePk = Char::PK_TUDO;
  v.dispatch(-30, v.sub(35).i(2).b(Char::PK_TUDO));
  EXPECT_EQ(other->cTypePk, Char::PK_TUDO);
  EXPECT_EQ(mine->charFocus.lock(), other);

  auto npc = v.addNpc(3);
  // A manually chosen NPC, which the switch to PK_THIDAU must let go.
  mine->FocusManualTo(npc);
  v.dispatch(-30, v.sub(35).i(1).b(Char::PK_THIDAU));
  EXPECT_EQ(mine->cTypePk, Char::PK_THIDAU);
  EXPECT_FALSE(mine->npcFocus.lock());

  v.dispatch(62, v.payload().i(2));
  EXPECT_EQ(mine->killCharId, 2);
  EXPECT_EQ(v.map().info1.last(), "Truy sát char2");
  // Given a target so that message 64 has something to clear.
  other->killCharId = 1;
  v.dispatch(64, v.payload().i(2));
  EXPECT_EQ(other->killCharId, Char::NO_KILL_TARGET);
}

TEST(HandlerChar, ChatAndClanId) {
  Harness v;
  auto mine = v.meAs(1);
  auto other = v.addChar(2);
  v.dispatch(44, v.payload().i(1).t("xin chào"));
  v.dispatch(44, v.payload().i(2).t("chào"));
  EXPECT_EQ(mine->chatPopup, "xin chào");
  EXPECT_EQ(other->chatPopup, "chào");
  // The own character keeps the id in its clan object, others in clanID. For them -2 again turns
  // on isCopy, without a new arrival.
  v.dispatch(-61, v.payload().i(1).i(77));
  v.dispatch(-61, v.payload().i(2).i(-2));
  EXPECT_EQ(mine->clan.value, 77);
  EXPECT_EQ(other->clanID, -2);
  EXPECT_TRUE(other->isCopy);
}

}  // namespace
}  // namespace kvo::test::dispatch
