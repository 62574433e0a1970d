// The stock auto-play on a model and an outbox: when it does nothing at all, the potion at
// 20 %, the beans, the target over the map's monsters, the skill of the largest cool-down
// and what it passes over, and the fire at the target.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "game/Actions.h"
#include "game/AutoPlay.h"
#include "game/Fighting.h"
#include "game/support/FightModel.h"
#include "text/T1.h"
#include "text/mResources.h"
#include "wire/Commands.h"
#include "world/SkillPaint.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;
using dispatch::Harness;

constexpr int32_t TICK = AutoPlay::EVERY_STEPS;  // a tick on which no beans are due

// Drives AutoPlay directly, one run() per simulated tick, and judges it by two things: the
// commands collected in v.sent and the fields it changes on the own character. Nothing moves the
// world between runs, so whatever a test needs changed, it changes by hand.
class AutoPlayTest : public ::testing::Test {
 protected:
  // Full HP and KI mean that no potion is due by default, and both map flags are on so that run()
  // is free to act. Item template 8 must be registered here because potionInBag() looks it up.
  AutoPlayTest() {
    T1::load(texts, {});
    flatMap(v);
    me = v.meAs(1, 100, GROUND);
    me->cHP = me->cHPFull = 1000;
    me->cMP = me->cMPFull = 1000;
    v.map().isAutoPlay = v.map().canAutoPlay = true;
    v.addItemTemplate(8, 6, "Bình hồi máu");
  }
  // Adds the skill to the character's lists but to no slot; a test must put it in keys() or
  // onScreen() before chooseSkill() can find it. The skill id is ten times the template id, so the
  // two can't be mistaken for each other.
  std::shared_ptr<Skill> skill(int8_t templateId, int32_t coolDown, int32_t type = Fighting::TYPE_ATTACK) {
    auto t = std::make_shared<SkillTemplate>();
    t->id = templateId;
    t->type = type;
    auto s = std::make_shared<Skill>();
    s->template_ = t;
    s->skillId = static_cast<int16_t>(templateId * 10);
    s->dx = s->dy = 100;
    s->point = 1;
    s->coolDown = coolDown;
    me->vSkill.addElement(s);
    me->vSkillFight.addElement(s);
    return s;
  }
  // Replaces the whole bag with a single stack, so calling it again resets the quantity to 3.
  void potionInBag() {
    auto i = std::make_shared<Item>();
    i->template_ = v.w().itemTemplates.get(8);
    i->quantity = 3;
    auto t = std::make_shared<ItemOptionTemplate>();
    t->id = 5;  // "Hồi #% HP"
    i->itemOption.push_back({50, 0, 0, t});
    me->arrItemBag = {i};
  }
  SkillSlots::Slots& keys() { return v.map().skillSlots.keySkill; }
  SkillSlots::Slots& onScreen() { return v.map().skillSlots.onScreenSkill; }
  size_t sentCount() const { return v.sent.commands.size(); }

  Harness v;
  mResources texts;
  RecordingUi ui;
  std::atomic<bool> held{false};
  // Members are built in declaration order: fighting is constructed from actions, and autoPlay
  // from both. Moving one above what it uses would hand it an object that doesn't exist yet.
  Actions actions{v.world, v.mapState, v.tileMap, v.popUps, v.service, held, ui};
  Fighting fighting{v.world, v.mapState, v.tileMap, v.popUps, v.service, actions, ui, texts};
  AutoPlay autoPlay{v.world, v.mapState, v.service, actions, fighting};
  std::shared_ptr<Char> me;
};

TEST_F(AutoPlayTest, WithEveryMonsterDeadOrHeldBackItDoesNothingAtAll) {
  potionInBag();
  keys()[0] = skill(1, 500);
  // The potion in the bag and the skill in slot 0 give run() something to send, so a count of zero
  // proves that it stopped early.
  me->cHP = 1;  // a potion would be due
  v.addMob(0, 300, GROUND, Mob::MA_INHELL);
  v.addMob(1, 400, GROUND, Mob::MA_DEADFLY);
  autoPlay.run(AutoPlay::BEANS_EVERY, false);
  EXPECT_EQ(sentCount(), 0u) << "every monster dead";

  // With a living monster present, only the condition set by the current row can keep run() idle.
  v.addMob(2, 500, GROUND);
  const struct {
    const char* what;
    std::function<void()> set, reset;
  } heldBack[] = {
      {"not allowed", [&] { v.map().canAutoPlay = false; }, [&] { v.map().canAutoPlay = true; }},
      {"zone change pending", [&] { v.map().isChangeZone = true; }, [&] { v.map().isChangeZone = false; }},
      {"dead", [&] { me->statusMe = Char::A_DEAD; }, [&] { me->statusMe = Char::A_STAND; }},
      {"dying in the air", [&] { me->statusMe = Char::A_DEADFLY; }, [&] { me->statusMe = Char::A_STAND; }},
      {"charging", [&] { me->isCharge = true; }, [&] { me->isCharge = false; }},
      {"charging in flight", [&] { me->isFlyAndCharge = true; }, [&] { me->isFlyAndCharge = false; }},
      {"a charge skill in hand", [&] { me->myskill = skill(10, 0); }, [&] { me->myskill = nullptr; }},
  };
  for (const auto& c : heldBack) {
    c.set();
    autoPlay.run(AutoPlay::BEANS_EVERY, false);
    EXPECT_EQ(sentCount(), 0u) << c.what;
    EXPECT_EQ(me->mobFocus.lock(), nullptr) << c.what;
    // Each row undoes its own condition; one left set would make the later rows pass for the wrong
    // reason.
    c.reset();
  }
}

TEST_F(AutoPlayTest, APotionAtTwentyPercentOfHpOrElseOfKi) {
  v.addMob(0, 300, GROUND);
  // The limit is a fifth of the full value and includes it: of 1000, 200 is low and 201 is not.
  // The last two rows keep HP just above the limit so that KI alone decides.
  const struct {
    int64_t hp, mp;
    bool drinks;
  } cases[] = {
      {200, 1000, true},   // HP exactly at 20 %
      {201, 1000, false},  // one point above: only the KI test remains
      {201, 200, true},
      {201, 201, false},
  };
  for (const auto& c : cases) {
    potionInBag();
    me->cHP = c.hp;
    me->cMP = c.mp;
    // The outbox keeps growing over the rows, so each row compares the difference.
    const int before = v.sent.count(toServer::USE_ITEM);
    autoPlay.run(TICK, false);
    EXPECT_EQ(v.sent.count(toServer::USE_ITEM) - before, c.drinks ? 1 : 0) << c.hp << " HP, " << c.mp << " KI";
  }
}

TEST_F(AutoPlayTest, BeansEveryThreeHundredTicksWhileTheBagHoldsNoRestorative) {
  v.addMob(0, 300, GROUND);
  // Ticks 300 and 600 are only reached if TICK divides 300; another step width would need other
  // expected counts.
  for (int32_t tick = TICK; tick <= 600; tick += TICK) autoPlay.run(tick, false);
  EXPECT_EQ(v.sent.count(toServer::PEAN), 2) << "on the runs of ticks 300 and 600";
  // HP and KI are still full, so the potion isn't due itself; its mere presence in the bag is what
  // holds the beans back on tick 900.
  potionInBag();
  autoPlay.run(900, false);
  EXPECT_EQ(v.sent.count(toServer::PEAN), 2) << "a restorative in the bag";
}

TEST_F(AutoPlayTest, TheFirstLivingMonsterIsTargetedAndADeadFocusLetGo) {
  v.addMob(0, 200, GROUND, Mob::MA_DEADFLY);
  auto summoned = v.addMob(1, 250, GROUND);
  summoned->isMobMe = true;
  auto first = v.addMob(2, 300, GROUND);
  auto second = v.addMob(3, 400, GROUND);
  // The focus starts on the summoned monster, so run() has to drop a living target as well as skip
  // the dead one ahead of it in the list.
  me->mobFocus = summoned;
  autoPlay.run(TICK, false);
  EXPECT_EQ(me->mobFocus.lock(), first) << "a summoned monster in focus is passed on";
  EXPECT_EQ(me->cx, 300);
  EXPECT_EQ(v.sent.count(toServer::CHAR_MOVE), 1) << "the new place is reported";

  // Only the HP falls; the status isn't touched. Letting go and choosing anew take separate runs,
  // which is why the focus is empty after the next run and the second monster comes one run later.
  first->hp = 0;
  autoPlay.run(TICK, false);
  EXPECT_EQ(me->mobFocus.lock(), nullptr) << "a monster at 0 HP is let go";
  autoPlay.run(TICK, false);
  EXPECT_EQ(me->mobFocus.lock(), second);
  EXPECT_EQ(me->cx, 400);
}

TEST_F(AutoPlayTest, TheLargestCoolDownWinsAndATieGoesToTheLowerSlot) {
  const struct {
    int32_t first, second;
    size_t chosen;
  } cases[] = {{1000, 1000, 0}, {1000, 1001, 1}, {1001, 1000, 0}};
  // The index `chosen` maps 0 to slot 2 and 1 to slot 5. With 1000 and 1001 slot 5 wins by one,
  // while 1000 and 1000 stays with slot 2, so a later slot must be strictly larger to win.
  for (const auto& c : cases) {
    keys()[2] = skill(1, c.first);
    keys()[5] = skill(2, c.second);
    EXPECT_EQ(autoPlay.chooseSkill(false), keys()[c.chosen == 0 ? 2 : 5]) << c.first << " / " << c.second;
  }
}

TEST_F(AutoPlayTest, SkillsItPassesOver) {
  // Empties the key slots before placing the one skill, so a null result means that this skill was
  // passed over and not beaten by another.
  const auto only = [&](std::shared_ptr<Skill> s) {
    keys() = {};
    keys()[0] = s;
    return autoPlay.chooseSkill(false) != nullptr;
  };
  EXPECT_TRUE(only(skill(1, 500)));
  // Same cool-down as the accepted skill above, so the template id alone causes the refusal.
  for (int8_t id : {10, 11, 14, 23, 7}) EXPECT_FALSE(only(skill(id, 500))) << "template " << int{id};
  auto marked = skill(1, 500);
  marked->paintCanNotUseSkill = true;
  EXPECT_FALSE(only(marked));
  // A minute's cool-down started just now can't run out while the test is running.
  auto cooling = skill(1, 60000);
  cooling->lastTimeUseThisSkill = mSystem::currentTimeMillis();
  EXPECT_FALSE(only(cooling)) << "still cooling down";
  me->skillPaint = std::make_shared<SkillPaint>(formats::SkillPaintInfo{}, false);
  EXPECT_FALSE(only(skill(1, 500))) << "a skill animation runs";
  // Left in place, the animation would make every usable row of the mana table fail.
  me->skillPaint = nullptr;

  me->cMPFull = 1000;
  // Type 2 is content with a single KI whatever manaUse says. Type 1 reads manaUse as a percentage
  // of the full KI: 10 % of 1000 is 100, so 99 is too little. Type 0 takes it as a plain amount,
  // 30 here.
  const struct {
    int32_t manaUseType, manaUse;
    int64_t mp;
    bool usable;
  } mana[] = {{2, 500, 1, true}, {2, 500, 0, false}, {1, 10, 100, true}, {1, 10, 99, false},
              {0, 30, 30, true}, {0, 30, 29, false}};
  for (const auto& m : mana) {
    auto s = skill(1, 500);
    auto t = std::make_shared<SkillTemplate>(*s->template_);
    t->manaUseType = m.manaUseType;
    s->template_ = t;
    s->manaUse = m.manaUse;
    me->cMP = m.mp;
    EXPECT_EQ(only(s), m.usable) << "type " << m.manaUseType << ", " << m.mp << " KI";
  }
}

TEST_F(AutoPlayTest, ASpecialSkillServesOnAKeySlotButNotOnAnOnScreenSlot) {
  auto special = skill(3, 500, Fighting::TYPE_SPECIAL);
  // The same skill sits in both sets of slots, so the differing answers come from the argument
  // alone: false reads the key slots, true the on-screen ones.
  keys()[0] = onScreen()[0] = special;
  EXPECT_EQ(autoPlay.chooseSkill(false), special);
  EXPECT_EQ(autoPlay.chooseSkill(true), nullptr);
}

TEST_F(AutoPlayTest, ItSelectsTheSkillAndFiresAtTheTargetThenWaitsARun) {
  auto s = skill(1, 500);
  keys()[0] = s;
  v.addMob(0, 300, GROUND);
  autoPlay.run(TICK, false);
  EXPECT_EQ(me->myskill, s);
  EXPECT_TRUE(me->skillPaint) << "the skill animation started on the target";
  EXPECT_EQ(autoPlay.timeSkill, 2);
  // A running animation would block the choice by itself. Clearing it by hand shows that the next
  // refusal comes from the wait, and that the run after it fires again.
  me->skillPaint = nullptr;
  autoPlay.run(TICK, false);
  EXPECT_FALSE(me->skillPaint) << "the run after a skill makes no choice";
  autoPlay.run(TICK, false);
  EXPECT_TRUE(me->skillPaint);
}

}  // namespace
}  // namespace kvo::test
