// The world model: the own character, finders, a single target, and the reset on a map
// change.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"

namespace kvo::test::dispatch {
namespace {

// The world shares ownership of the character, so a keeps the old object alive while b is made.
// The two addresses must then differ, and EXPECT_NE cannot be misled by reused memory.
TEST(Model, OwnCharacterIsCreatedOnFirstUseAndForgotten) {
  Harness v;
  auto a = v.w().myCharz();
  EXPECT_EQ(a, v.w().myCharz());
  a->charID = 5;
  v.w().clearMyChar();
  auto b = v.w().myCharz();
  EXPECT_NE(a, b);
  EXPECT_EQ(b->charID, 0);
}

TEST(Model, FindCharInMapDoesNotFindTheOwnCharacterUnlessListed) {
  Harness v;
  auto mine = v.meAs(9);
  // The own character is not in vCharInMap yet, so only the lookup that falls back on it succeeds.
  EXPECT_FALSE(v.map().findCharInMap(9));
  EXPECT_EQ(v.map().findCharOrMe(9), mine);
  v.map().vCharInMap.addElement(mine);
  EXPECT_EQ(v.map().findCharInMap(9), mine);
}

TEST(Model, MobByIndexAndByIdDiffer) {
  Harness v;
  // The ids run against the order of insertion: index 0 holds id 1 and index 1 holds id 0. The
  // type of the argument picks the overload, uint8_t for a position in the list and int32_t for an
  // id, so the casts below decide what is searched.
  auto first = v.addMob(1);
  auto second = v.addMob(0);
  EXPECT_EQ(v.map().findMobInMap(uint8_t{0}), first);
  EXPECT_EQ(v.map().findMobInMap(int32_t{0}), second);
  EXPECT_EQ(v.map().findMobInMap(uint8_t{1}), second);
  EXPECT_EQ(v.map().findMobInMap(int32_t{1}), first);
  EXPECT_FALSE(v.map().findMobInMap(uint8_t{2}));
  EXPECT_FALSE(v.map().findMobInMap(int32_t{7}));
}

TEST(Model, NpcIsFoundByTemplateId) {
  Harness v;
  auto npc = v.addNpc(21);
  // npcId is set apart from the template id 21 so that a search by the wrong field would show up.
  npc->npcId = 3;
  EXPECT_EQ(v.map().findNPCInMap(21), npc);
  EXPECT_FALSE(v.map().findNPCInMap(3));
}

TEST(Model, FocusManualToKeepsOneTarget) {
  Harness v;
  auto mine = v.me();
  auto m = v.addMob(1);
  auto c = v.addChar(2);
  auto n = v.addNpc(3);
  // The locals hold their targets, so an empty lock() below means the focus was dropped, not that
  // its target died.
  auto i = v.addGroundItem(4, 1);
  mine->FocusManualTo(m);
  mine->FocusManualTo(c);
  EXPECT_FALSE(mine->mobFocus.lock());
  EXPECT_EQ(mine->charFocus.lock(), c);
  mine->FocusManualTo(n);
  EXPECT_FALSE(mine->charFocus.lock());  // an NPC is not a character target
  EXPECT_EQ(mine->npcFocus.lock(), n);
  mine->FocusManualTo(i);
  EXPECT_FALSE(mine->npcFocus.lock());
  EXPECT_EQ(mine->itemFocus.lock(), i);
}

TEST(Model, AfterAMapResetNothingOfTheOldMapCanBeFound) {
  Harness v;
  auto mine = v.meAs(1);
  v.addChar(2);
  // m keeps the mob alive past the reset; without it mobFocus would expire by itself and prove
  // nothing.
  auto m = v.addMob(3);
  v.addNpc(4);
  v.addGroundItem(5, 1);
  mine->FocusManualTo(m);
  mine->moveTo(10, 10);
  v.map().resetAllvector();
  EXPECT_FALSE(v.map().findCharInMap(2));
  EXPECT_FALSE(v.map().findMobInMap(uint8_t{0}));
  EXPECT_FALSE(v.map().findMobInMap(int32_t{3}));
  EXPECT_FALSE(v.map().findNPCInMap(4));
  EXPECT_FALSE(v.map().findItemMap(5));
  EXPECT_FALSE(mine->mobFocus.lock());
  EXPECT_EQ(mine->vMovePoints.size(), 0);
  // Messages about the old map's objects find nothing and change nothing.
  DispatchLog log;
  v.dispatch(-9, v.payload().b(0).ls(1).ls(5).bo(false).b(-1));
  v.dispatch(-7, v.payload().i(2).s(1).s(1));
  EXPECT_FALSE(log.contains("LOI NONG"));
}

TEST(Model, AGroundItemOwnedByNobodyOrSomeone) {
  // The first argument ends up as playerId, and -1 there marks an item without an owner.
  ItemMap nobody(-1, 1, nullptr, 0, 0, 0);
  ItemMap owned(7, 2, nullptr, 0, 0, 0);
  EXPECT_TRUE(nobody.belongsToNobody());
  EXPECT_FALSE(owned.belongsToNobody());
  EXPECT_EQ(owned.playerId, 7);
}

TEST(Model, AttackRulesBetweenFightingModes) {
  struct Case {
    int8_t mine, other;
    int8_t myFlag, otherFlag;
    // killTarget makes b the one a is set to kill, which turns the refused normal against normal
    // pair into an allowed one.
    bool killTarget, can;
  };
  const Case cases[] = {
      {Char::PK_NORMAL, Char::PK_NORMAL, 0, 0, false, false},
      {Char::PK_NORMAL, Char::PK_NORMAL, 0, 0, true, true},
      {Char::PK_TUDO, Char::PK_NORMAL, 0, 0, false, true},
      {Char::PK_NORMAL, Char::PK_TUDO, 0, 0, false, true},
      {Char::PK_THIDAU, Char::PK_THIDAU, 0, 0, false, true},
      {Char::PK_PHE, Char::PK_PHE, 1, 2, false, true},
      {Char::PK_PHE, Char::PK_PHE, 1, 1, false, false},
      {Char::PK_LUYENTAP, Char::PK_NORMAL, 0, 0, false, false},
  };
  for (const Case& k : cases) {
    // Fresh characters for each case keep a killCharId from carrying over into the next.
    Char a, b;
    a.charID = 1;
    b.charID = 2;
    a.cTypePk = k.mine;
    b.cTypePk = k.other;
    a.cFlag = k.myFlag;
    b.cFlag = k.otherFlag;
    if (k.killTarget) a.killCharId = 2;
    // int8_t would print as a character, hence the int casts.
    EXPECT_EQ(a.isMeCanAttackOtherPlayer(b, formats::MapKind::Ordinary), k.can) << int(k.mine) << "/" << int(k.other);
  }
}

TEST(Model, UnknownItemTemplateGetsAPlaceholder) {
  ItemTemplates t;
  // The store is empty, yet get returns a usable template with the id in its name.
  auto p = t.get(42);
  EXPECT_EQ(p->name, "Vật phẩm chưa tải (42)");
  EXPECT_EQ(p->gender, 3);
  EXPECT_EQ(p->part, -1);
}

}  // namespace
}  // namespace kvo::test::dispatch
