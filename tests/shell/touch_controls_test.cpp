// The touch controls of a touch build on the game screen: where the buttons go by canvas size
// and stick, the stick held by one finger while a second taps fire, a finger that was never
// down, a second finger in the stick's zone, the potion and skill buttons, and the stick's
// switch stored at once; the stick's lift is no tap on the map.
#include <gtest/gtest.h>

#include <memory>

#include "game/Fighting.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Skill.h"
#include "world/SkillTemplate.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo::test {
namespace {

constexpr int64_t STICK = 1, OTHER = 2;

class Touch : public ::testing::Test {
 protected:
  Touch() {
    main().isPC = false;
    main().isIPhone = true;
    c().isTouch = true;
    c().setCanvasSize(400, 240);  // a large pad: its zone is x 0 to 130, y 60 to 240
    gs().isAnalog = 1;
    gs().setSkillBarPosition();
    auto me = main().world().myCharz();
    me->cx = me->cxSend = 300;
    me->cy = me->cySend = GROUND_Y;
  }
  Main& main() { return world.main(); }
  GameCanvas& c() { return main().gameCanvas(); }
  GameScr& gs() { return main().gameScr(); }
  // One key pass's touch part, then the step's end clears the presses as the canvas does.
  void pass() { gs().updateKeyTouchControl(); }
  void endStep() { c().clearKeyPressed(); }
  void holdStickRight() {
    c().touchDown(STICK, 60, 150);
    pass();
    for (int i = 0; i < 4; ++i) c().touchMoved(STICK, 80, 150);
    pass();
  }

  MotionWorld world;
};

TEST_F(Touch, TheButtonsGoWhereTheCanvasAndTheStickPutThem) {
  EXPECT_EQ(gs().xF, 355);
  EXPECT_EQ(gs().yF, 195);
  EXPECT_EQ(gs().xTG, 355);
  EXPECT_EQ(gs().yTG, 150);
  EXPECT_EQ(gs().wSkill, 35) << "a large pad";
  EXPECT_EQ(gs().xSkill, gs().gamePad->wZone + 20);
  EXPECT_EQ(gs().xHP, 310);
  EXPECT_EQ(gs().yHP, 195);
  EXPECT_EQ(gs().yS[0], 200);
  EXPECT_EQ(gs().yS[5], 168) << "the upper row";
  EXPECT_EQ(gs().xS[6], 35);
  // Without the stick: the potion at the corner, the skill bar from the left edge.
  gs().isAnalog = 0;
  gs().setSkillBarPosition();
  EXPECT_EQ(gs().xHP, 355);
  EXPECT_EQ(gs().yHP, 195);
  EXPECT_EQ(gs().xSkill, 17);
  EXPECT_EQ(gs().wSkill, 40);
}

TEST_F(Touch, OneFingerHoldsTheStickWhileASecondTapsFire) {
  holdStickRight();
  EXPECT_TRUE(c().keyHold[6]) << "the pad's right";
  c().touchDown(OTHER, gs().xF + 10, gs().yF + 10);
  pass();
  c().touchUp(OTHER, gs().xF + 10, gs().yF + 10);
  pass();
  EXPECT_TRUE(c().keyPressed[5]) << "the pad's fire";
  EXPECT_FALSE(c().keyHold[5]) << "a tap, not a hold";
  EXPECT_TRUE(c().keyHold[6]) << "the stick is still held";
  endStep();
  // Lifting the stick's finger lets go of its slots and puts it back at rest.
  c().touchUp(STICK, 80, 150);
  pass();
  EXPECT_FALSE(c().keyHold[6]);
  EXPECT_FALSE(gs().gamePad->isGamePad);
}

TEST_F(Touch, StrayFingersChangeNothing) {
  // Lifted without a press: no release reaches the screen.
  c().touchUp(7, 200, 100);
  EXPECT_FALSE(c().isPointerJustRelease);
  // A second finger in the stick's zone does not take the stick over.
  holdStickRight();
  c().touchDown(OTHER, 20, 100);
  for (int i = 0; i < 4; ++i) c().touchMoved(OTHER, 20, 230);
  pass();
  EXPECT_EQ(c().stick.x, 80);
  EXPECT_TRUE(c().keyHold[6]);
  EXPECT_FALSE(c().keyHold[8]) << "down would be the second finger's";
  // A third finger is not read at all.
  c().touchDown(3, 300, 20);
  EXPECT_EQ(c().px, 20);
}

TEST_F(Touch, ThePotionAndSkillButtonsTakeTheirTaps) {
  c().touchDown(OTHER, gs().xHP + 5, gs().yHP + 5);
  pass();
  EXPECT_EQ(c().keyTouch, GameScr::KEY_TOUCH_POTION);
  c().touchUp(OTHER, gs().xHP + 5, gs().yHP + 5);
  pass();
  EXPECT_TRUE(c().keyPressed[10]) << "the potion key's slot";
  endStep();

  auto t = std::make_shared<SkillTemplate>();
  t->id = 2;
  t->type = Fighting::TYPE_ATTACK;
  auto skill = std::make_shared<Skill>();
  skill->template_ = t;
  skill->point = 1;
  auto& slots = main().mapState().skillSlots;
  slots.onScreenSkill[1] = skill;
  gs().nSkill = 2;
  const int32_t x = gs().xSkill + gs().xS[1] + 12, y = gs().yS[1] + 12;  // button 1's middle
  c().touchDown(OTHER, x, y);
  pass();
  EXPECT_EQ(gs().keyTouchSkill, 1);
  c().touchUp(OTHER, x, y);
  pass();
  EXPECT_EQ(main().world().myCharz()->myskill, skill) << "selected through doSelectSkill";
}

TEST_F(Touch, TheStickSwitchIsStoredAtOnce) {
  gs().analogToolOption();
  EXPECT_EQ(gs().isAnalog, 0);
  EXPECT_EQ(main().rms().loadRMSInt(RecordNames::analog), 0);
  gs().analogToolOption();
  EXPECT_EQ(main().rms().loadRMSInt(RecordNames::analog), 1);
  EXPECT_EQ(gs().xF, 355);
}

TEST_F(Touch, LiftingTheStickIsNoTapOnTheMap) {
  auto mob = std::make_shared<Mob>();
  mob->x = 80;
  mob->y = 160;
  mob->hp = mob->maxHp = 100;
  main().mapState().vMob.addElement(mob);
  const auto me = main().world().myCharz();
  holdStickRight();
  c().touchUp(STICK, 80, 150);  // over the monster
  pass();
  gs().checkClick();
  EXPECT_FALSE(me->mobFocus.lock()) << "the lift ended the stick's hold";
  // The same spot tapped by a finger that did not hold the stick is a tap (the stick is off).
  gs().isAnalog = 0;
  c().touchDown(OTHER, 80, 150);
  pass();
  c().touchUp(OTHER, 80, 150);
  pass();
  gs().checkClick();
  EXPECT_EQ(me->mobFocus.lock(), mob);
}

}  // namespace
}  // namespace kvo::test
