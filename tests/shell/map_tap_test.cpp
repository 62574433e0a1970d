// Taps on the map through the game screen's key pass: a single tap walks on the step after
// the release, a second tap 299 ms after that single tap is a double tap and 301 ms a new
// single one; a tap on the focused monster acts at once and does not walk (and says so when
// the massacre leaves its kind alone); a tap on another monster focuses it and also walks.
#include <gtest/gtest.h>

#include <cstdint>

#include "automation/PickMob.h"
#include "platform/base/mSystem.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo::test {
namespace {

class MapTap : public ::testing::Test {
 protected:
  MapTap() {
    mSystem::setClock([this] { return now; });
    main().isPC = false;
    auto me = main().world().myCharz();
    me->cx = me->cxSend = 300;
    me->cy = me->cySend = GROUND_Y;
    gs().cmx = gs().cmy = 0;
  }
  ~MapTap() override { mSystem::setClock({}); }
  Main& main() { return world.main(); }
  GameCanvas& c() { return main().gameCanvas(); }
  GameScr& gs() { return main().gameScr(); }
  // A tap released at this step; then the step's end.
  void tapThenStep(int x, int y) {
    c().pointerPressed(x, y);
    c().pointerReleased(x, y);
    gs().checkClick();
    c().clearKeyPressed();
  }
  void step() {
    gs().checkClick();
    c().clearKeyPressed();
  }
  int64_t now = 10'000;
  MotionWorld world;
};

TEST_F(MapTap, ASecondTapWithin299MsOfTheSingleTapIsADoubleTap) {
  for (const int64_t gap : {299, 301}) {
    gs().isWaitingDoubleClick = false;
    const auto me = main().world().myCharz();
    me->hasCurrentMovePoint = false;
    tapThenStep(500, 200);
    EXPECT_FALSE(me->hasCurrentMovePoint) << "the walk waits for the next step";
    now += 20;
    step();
    ASSERT_TRUE(me->hasCurrentMovePoint) << "the single tap walks";
    EXPECT_TRUE(gs().isWaitingDoubleClick);
    now += gap;
    tapThenStep(520, 200);
    EXPECT_EQ(gs().isWaitingDoubleClick, gap > 299) << gap << " ms: a double tap ends the wait";
    now += 20;
    step();
  }
}

TEST_F(MapTap, ATapOnTheFocusedMonsterActsAtOnceAndAnotherIsFocusedAndWalkedTo) {
  auto focused = std::make_shared<Mob>();
  focused->x = 420;
  focused->y = GROUND_Y;
  focused->hp = focused->maxHp = 100;
  auto other = std::make_shared<Mob>(*focused);
  other->x = 700;
  main().mapState().vMob.addElement(focused);
  main().mapState().vMob.addElement(other);
  const auto me = main().world().myCharz();
  me->mobFocus = focused;

  tapThenStep(420, GROUND_Y - 5);
  EXPECT_TRUE(gs().disableSingleClick) << "the early pass took it";
  step();
  EXPECT_FALSE(gs().isWaitingDoubleClick) << "no single tap followed";

  me->hasCurrentMovePoint = false;
  now += 1000;
  tapThenStep(700, GROUND_Y - 5);
  EXPECT_EQ(me->mobFocus.lock(), other) << "focused on release";
  step();
  EXPECT_TRUE(me->hasCurrentMovePoint) << "and walked to on the next step";
  EXPECT_EQ(me->currentMovePoint.xEnd, 700);
}

// While the massacre hunts only listed kinds, going for another kind is said, and the tap
// still acts.
TEST_F(MapTap, ATapOnAFocusedMonsterTheMassacreLeavesAloneIsSaid) {
  auto mob = std::make_shared<Mob>();
  mob->x = 420;
  mob->y = GROUND_Y;
  mob->hp = mob->maxHp = 100;
  mob->templateId = 3;
  main().mapState().vMob.addElement(mob);
  main().world().myCharz()->mobFocus = mob;
  main().pickMob().tanSat = true;
  main().pickMob().TypeMobsTanSat = {8};
  tapThenStep(420, GROUND_Y - 5);
  EXPECT_EQ(main().mapState().info1.last(), "Quái đang đánh không có trong danh sách tàn sát");
  EXPECT_TRUE(gs().disableSingleClick) << "the tap acted as ever";
}

}  // namespace
}  // namespace kvo::test
