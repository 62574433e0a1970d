// The own character's fighting on a model and an outbox, without a screen: the slot menu's
// choice, the mana a skill needs, the reach and the minimum distance before the animation
// starts, NPC menus at most every 50 steps, the player menu of a player who may not be
// attacked, the attack leaving at the animation's hit, and what the potion key drinks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "game/Actions.h"
#include "game/Fighting.h"
#include "game/support/FightModel.h"
#include "text/T1.h"
#include "text/mResources.h"
#include "wire/Commands.h"
#include "world/Pace.h"
#include "world/SkillPaint.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;
using dispatch::Harness;

// A flat map 40 tiles wide, the ground's top at y = 240; the own character stands at x 300.
class Fight : public ::testing::Test {
 protected:
  Fight() {
    T1::load(texts, {});
    flatMap(v);
    me = v.meAs(1, 300, GROUND);
    me->cMP = me->cMPFull = 100;
  }
  // The horizontal reach varies per test while the vertical reach stays at 30. Like a learnt skill
  // it enters both lists of the character, but it isn't in hand until a test assigns myskill.
  std::shared_ptr<Skill> skill(int8_t templateId, int32_t dx, int32_t type = Fighting::TYPE_ATTACK) {
    auto t = std::make_shared<SkillTemplate>();
    t->id = templateId;
    t->type = type;
    auto s = std::make_shared<Skill>();
    s->template_ = t;
    s->skillId = static_cast<int16_t>(templateId * 10);
    s->dx = dx;
    s->dy = 30;
    s->point = 1;
    s->coolDown = 800;
    me->vSkill.addElement(s);
    me->vSkillFight.addElement(s);
    return s;
  }
  // Runs the own character's motion until its animation ends (or `steps` run out), carrying
  // out what it queues.
  void runAnimation(int steps = 60) {
    // The step limit ends the loop even if an animation never finishes; the caller then sees
    // skillPaint still set.
    for (int i = 0; i < steps && me->skillPaint; ++i) {
      // Intents start empty at each step and are carried out right after the motion, so a request
      // leaves once, on the step that queued it.
      Intents intents;
      StepContext ctx{v.tileMap, v.map(), v.w(), pace, intents, i, 0, 1000, false};
      me->updateSkillPaint(ctx);
      actions.run(intents);
    }
  }

  Harness v;
  mResources texts;
  RecordingUi ui;
  std::atomic<bool> held{false};
  Pace pace;
  Actions actions{v.world, v.mapState, v.tileMap, v.popUps, v.service, held, ui};
  Fighting fighting{v.world, v.mapState, v.tileMap, v.popUps, v.service, actions, ui, texts};
  std::shared_ptr<Char> me;
};

TEST_F(Fight, ASlotChoiceLeavesTheSkillOnThatSlotOnly) {
  auto s = skill(3, 40);
  auto& keys = v.map().skillSlots.keySkill;
  // The skill begins on two keys, so the choice has to clear both old places as well as fill the
  // new one.
  keys[0] = keys[5] = s;
  fighting.doSetKeySkill(*s->template_);
  ASSERT_EQ(ui.menus.size(), 1u);
  ASSERT_EQ(ui.menus[0].entries.size(), 10u);
  // Entries count from 0 but the captions from 1, and the tenth wraps around: index 6 is key 7,
  // index 9 is key 0.
  EXPECT_EQ(ui.menus[0].entries[6].caption, "Vào\nphím 7");
  EXPECT_EQ(ui.menus[0].entries[9].caption, "Vào\nphím 0");
  ui.menus[0].entries[3].choose();
  // Eleven slots are sent although the menu offers ten. The filled byte is the template id 3; the
  // skill id would be 30.
  EXPECT_EQ(slotBytes(keys), (std::vector<int8_t>{-1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(v.sent.last(toServer::SKILL_KEYS), (ByteArray{-1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(Fight, APercentageSkillNeedsItsShareOfTheFullMana) {
  auto s = skill(7, 60);
  s->template_ = [&] {
    auto t = std::make_shared<SkillTemplate>(*s->template_);
    t->manaUseType = 1;
    return t;
  }();
  s->manaUse = 10;
  me->myskill = s;
  // 10 % of 999 is 99.9, which is cut to 99: 98 KI is refused and 99 is enough.
  me->cMPFull = 999;
  me->cMP = 98;
  EXPECT_FALSE(fighting.checkSkillValid());
  ASSERT_FALSE(v.map().info1.lines.empty());
  EXPECT_EQ(v.map().info1.lines.back().text, "Không đủ KI để sử dụng");
  me->cMP = 99;
  EXPECT_TRUE(fighting.checkSkillValid());
  me->myskill = nullptr;
  EXPECT_FALSE(fighting.checkSkillValid());
  // The list holds this one message, so the KI shortage above went to the info line and opened no
  // dialog.
  EXPECT_EQ(ui.oks, std::vector<std::string>{"Chiêu đánh hiện tại của bạn chưa nâng cấp độ"});
}

TEST_F(Fight, ReachAndTheMinimumDistance) {
  // The minimum distance depends on the skill. At 15 pixels with a 100-pixel skill, the monster is
  // at 315 and the character backs off to 295, 20 away; with a 150-pixel skill and the monster at
  // 310, it backs off to 250, 60 away. In the last row the monster is at 420: the walk covers one
  // reach of 70, to 370, which leaves 50 pixels, inside the reach.
  const struct {
    const char* what;
    int32_t skillDx, distance;  // the monster stands to the right
    bool animates, reports;
    int32_t endX;               // the character's x afterwards
    int32_t walkTo;             // -1: no walk target
  } cases[] = {
      {"30 pixels away, a 100-pixel skill: where it stands", 100, 30, true, false, 300, -1},
      {"15 pixels away: a step back to 20 first", 100, 15, true, true, 295, -1},
      {"10 pixels away, a 150-pixel skill: back to 60", 150, 10, true, true, 250, -1},
      {"out of reach by 50 with a 70-pixel skill: a walk", 70, 120, false, true, 300, 370},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one character, so position, animation, walk, outbox and monsters are all put
    // back; a leftover animation or move command would decide the next row's result.
    me->cx = 300;
    me->skillPaint.reset();
    me->isAttack = false;
    me->hasCurrentMovePoint = false;
    me->endMovePointCommand = nullptr;
    v.sent.commands.clear();
    v.sent.payloads.clear();
    v.map().vMob.removeAllElements();
    // The remainder keeps the template id within int8_t, where 150 wouldn't fit: 100, 150 and 70
    // become 0, 50 and 70.
    me->myskill = skill(static_cast<int8_t>(c.skillDx % 100), c.skillDx);
    auto mob = v.addMob(0, 300 + c.distance, GROUND);
    me->FocusManualTo(mob);
    fighting.doFire(false, true);
    EXPECT_EQ(me->skillPaint != nullptr, c.animates);
    EXPECT_EQ(me->cx, c.endX);
    EXPECT_EQ(v.sent.count(toServer::CHAR_MOVE) > 0, c.reports);
    EXPECT_EQ(v.sent.count(toServer::ATTACK_MOBS), 0) << "nothing leaves before the hit";
    if (c.walkTo < 0) {
      EXPECT_FALSE(me->hasCurrentMovePoint);
    } else {
      ASSERT_TRUE(me->hasCurrentMovePoint);
      EXPECT_EQ(me->currentMovePoint.xEnd, c.walkTo);
      ASSERT_TRUE(me->endMovePointCommand) << "the arrival fires again";
      // Stands in for the walk itself: puts the character at the target, ends the walk and then
      // runs the stored command as an arrival would.
      me->cx = c.walkTo;
      me->hasCurrentMovePoint = false;
      // Moved out before the call, because firing may store a new command, and that would replace
      // the function while it is still running.
      auto arrived = std::move(me->endMovePointCommand);
      arrived();
      EXPECT_TRUE(me->skillPaint) << "in reach on arrival";
    }
  }
}

TEST_F(Fight, TheAttackLeavesOnceAtTheAnimationsHit) {
  me->myskill = skill(0, 40);
  auto mob = v.addMob(4, 330, GROUND);
  me->FocusManualTo(mob);
  fighting.doFire(false, true);
  ASSERT_TRUE(me->skillPaint);
  EXPECT_EQ(v.sent.count(toServer::ATTACK_MOBS), 0);
  runAnimation();
  EXPECT_FALSE(me->skillPaint) << "the animation ended";
  ASSERT_EQ(v.sent.count(toServer::ATTACK_MOBS), 1) << "one request per animation";
  EXPECT_EQ(v.sent.last(toServer::ATTACK_MOBS), (ByteArray{4, 1})) << "the monster's id, then the direction";
  // No waiting happens between the shots, so this one falls within the cool-down of 800 that
  // skill() sets.
  fighting.doFire(false, true);
  EXPECT_FALSE(me->skillPaint) << "cooling down";
}

TEST_F(Fight, AnNpcMenuOpensWithin59PixelsAndOncePer50Steps) {
  me->myskill = skill(0, 40);
  auto npc = v.addNpc(12);
  npc->cy = GROUND;
  // The limit is tested from both sides: at 360 the NPC is 60 pixels from the character, and at
  // 359 it is 59. The character itself stays at 300, since no motion runs in this test.
  npc->cx = 360;  // 60 away: a walk first
  me->FocusManualTo(npc);
  fighting.doFire(false, true);
  EXPECT_EQ(v.sent.count(toServer::OPEN_MENU), 0);
  EXPECT_TRUE(me->hasCurrentMovePoint);
  npc->cx = 359;
  // Clears the walk left by the first attempt, so the second starts from a standing character.
  me->hasCurrentMovePoint = false;
  fighting.doFire(false, true);
  ASSERT_EQ(v.sent.count(toServer::OPEN_MENU), 1);
  EXPECT_EQ(v.sent.last(toServer::OPEN_MENU), (ByteArray{0, 12}));
  fighting.doFire(false, true);
  EXPECT_EQ(v.sent.count(toServer::OPEN_MENU), 1) << "not again so soon";
  // The delay is counted in calls of step(), not in elapsed time, so the loop can pass it at once.
  for (int i = 0; i < Fighting::MENU_DELAY; ++i) fighting.step();
  fighting.doFire(false, true);
  EXPECT_EQ(v.sent.count(toServer::OPEN_MENU), 2);
}

TEST_F(Fight, APlayerWhoMayNotBeAttackedGetsThePlayerMenuInstead) {
  me->myskill = skill(0, 40);
  auto other = v.addChar(9, 340, GROUND);  // both in the normal mode
  me->FocusManualTo(other);
  fighting.doFire(false, true);
  EXPECT_FALSE(me->skillPaint);
  EXPECT_EQ(v.sent.count(toServer::PLAYER_INFO), 1);
  // After the sub-command comes the player's id 9 as four bytes, highest first.
  EXPECT_EQ(v.sent.last(cmd::SUB_COMMAND), (ByteArray{toServer::subCommand::PLAYER_MENU, 0, 0, 0, 9}));
  // Only the other player's mode changes; the distance of 40 is already within the skill's reach,
  // so the same call now starts the animation.
  other->cTypePk = Char::PK_TUDO;  // now it may
  fighting.doFire(false, true);
  EXPECT_TRUE(me->skillPaint);
}

TEST_F(Fight, ThePotionKeyDrinksForWhatIsShort) {
  v.addItemTemplate(8, 6, "Bình hồi máu");
  v.addItemTemplate(14, 6, "Bình hồi KI");
  // Builds a potion from its two restoring options, 5 for HP and 6 for KI; a zero parameter leaves
  // that option out altogether.
  auto item = [&](int16_t templateId, int32_t hpOption, int32_t mpOption) {
    auto i = std::make_shared<Item>();
    i->template_ = v.w().itemTemplates.get(templateId);
    i->quantity = 2;
    for (auto [id, param] : {std::pair{5, hpOption}, std::pair{6, mpOption}}) {
      if (param == 0) continue;
      auto t = std::make_shared<ItemOptionTemplate>();
      t->id = id;
      i->itemOption.push_back({param, 0, 0, t});
    }
    return i;
  };
  // The empty first place and the KI potion ahead of the HP one make the index meaningful: taking
  // the first potion found would send 1, while the right answer is 2.
  me->arrItemBag = {nullptr, item(14, 0, 50), item(8, 50, 0)};
  me->cHPFull = 100;
  me->cHP = 100;
  fighting.doUseHP();
  EXPECT_EQ(v.sent.count(toServer::USE_ITEM), 0) << "nothing short, nothing drunk";
  // KI is still full from the fixture, so HP at 30 of 100 is the only shortage and the KI potion
  // must be passed over.
  me->cHP = 30;
  fighting.doUseHP();
  EXPECT_EQ(v.sent.last(toServer::USE_ITEM), (ByteArray{0, 1, 2})) << "the HP potion, by its bag index";
}

}  // namespace
}  // namespace kvo::test
