// The own character walking to a point: arrival, steering over walls and up to higher
// points, exits walked into, and taps on the map becoming move points.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "automation/ModFunc.h"
#include "game/FeatureRegistry.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

using test::GROUND_Y;

// The request an exit sends, counted to show that it goes out once.
constexpr int8_t CHANGE_MAP = -23;

// Moves the own character either through a move point set directly or through taps handled by the
// game screen. Both leave their target in currentMovePoint, which the motion steps then follow.
class WalkTest : public ::testing::Test {
 protected:
  // The speeds of 5 expected below rest on this value.
  WalkTest() { me()->cspeedGoc = 5; }
  Main& main() { return world.main(); }
  GameScr& gs() { return main().gameScr(); }
  std::shared_ptr<Char> me() { return main().world().myCharz(); }

  std::shared_ptr<Char> place(int32_t x, int32_t y, int32_t state = Char::A_STAND) {
    auto c = me();
    c->cx = c->cxSend = x;
    c->cy = c->cySend = y;
    c->statusMe = state;
    return c;
  }
  // Sets the point without the tap handling, so it is not moved onto a surface or to a side of the
  // map.
  void walkTo(int32_t x, int32_t y) {
    me()->currentMovePoint = MovePoint{x, y, 0, 0};
    me()->hasCurrentMovePoint = true;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(*me());
  }
  // The exit reaches from the floor to 120 pixels above it, so a character running along the floor
  // enters it.
  void addExit(int16_t minX, int16_t maxX) {
    main().tileMap().vGo.addElement(std::make_shared<Waypoint>(
        minX, int16_t{GROUND_Y - 120}, maxX, int16_t{GROUND_Y}, false, false));
  }

  test::MotionWorld world;
};

TEST_F(WalkTest, APointWithinSixteenByThirteenIsReachedHalfWayAcross) {
  struct {
    // Offset of the point from the character: a dy of -16 puts the point 16 pixels above it.
    int32_t dx, dy;
    bool reached;
  } cases[] = {{16, -16, true}, {-16, -16, true}, {17, 0, false}, {0, -17, false}};
  for (const auto& tc : cases) {
    auto c = place(100, GROUND_Y - tc.dy);
    int performed = 0;
    c->endMovePointCommand = [&performed] { ++performed; };
    walkTo(100 + tc.dx, GROUND_Y);
    gs().clickMoving = true;
    step();
    EXPECT_EQ(!c->hasCurrentMovePoint, tc.reached) << tc.dx << "," << tc.dy;
    EXPECT_EQ(performed, tc.reached ? 1 : 0);
    if (!tc.reached) {
      // The command holds a reference to this round's counter, so one that was not performed must
      // go before the counter does.
      c->endMovePointCommand = nullptr;
      continue;
    }
    // From 100 with a dx of 16 the character ends at 108, half way across, while its height is
    // taken from the point in full.
    EXPECT_EQ(c->cx, 100 + tc.dx / 2);
    EXPECT_EQ(c->cy, GROUND_Y);
    EXPECT_EQ(c->statusMe, Char::A_STAND);
    EXPECT_FALSE(gs().clickMoving);
    // The command is dropped once performed, so a later arrival cannot run it again.
    EXPECT_FALSE(c->endMovePointCommand);
  }
}

TEST_F(WalkTest, AWallAheadIsTakenOffOverAtRunSpeed) {
  auto rows = test::flatGround();
  // Together with the row below it this makes a wall two tiles high, from y = 192 down to the
  // floor.
  rows[9][6] = '|';  // x 144..167
  rows[8][6] = '|';
  test::loadGrid(main(), rows);
  auto c = place(120, GROUND_Y);
  walkTo(300, GROUND_Y);
  for (int i = 0; i < 10 && c->statusMe != Char::A_FLY; ++i) step();
  // The loop also ends after ten steps, so the state must be checked before the speeds mean
  // anything.
  ASSERT_EQ(c->statusMe, Char::A_FLY);
  EXPECT_EQ(c->cvy, -5);
  EXPECT_EQ(c->cvx, 5);
}

TEST_F(WalkTest, StandingJustBesideAHigherPointHopsUpToIt) {
  auto c = place(95, GROUND_Y);
  walkTo(100, GROUND_Y - 40);
  step();
  EXPECT_EQ(c->statusMe, Char::A_FLY);
  // The character is set straight onto the point's x, and the hop then goes up with no sideways
  // speed.
  EXPECT_EQ(c->cx, 100);
  EXPECT_EQ(c->cvx, 0);
  EXPECT_EQ(c->cvy, -5);
  // The first step only took the speed; the height changes from the second one on, 5 pixels at a
  // time.
  step();
  EXPECT_EQ(c->cy, GROUND_Y - 5);
  step();
  EXPECT_EQ(c->cy, GROUND_Y - 10);
}

TEST_F(WalkTest, WalkingOnFlatGroundRunsAndStandsOnThePoint) {
  auto c = place(100, GROUND_Y);
  walkTo(400, GROUND_Y);
  int steps = 0;
  // The cap keeps a walk that never arrives from hanging the test. 300 pixels at 5 a step take
  // about 60 steps.
  while (c->hasCurrentMovePoint && steps < 200) {
    step();
    ++steps;
  }
  EXPECT_LT(steps, 70);
  // Arrival begins within 16 pixels and covers half of the rest, so up to 8 may remain.
  EXPECT_NEAR(c->cx, 400, 8);
  EXPECT_EQ(c->cy, GROUND_Y);
  EXPECT_EQ(c->statusMe, Char::A_STAND);
}

TEST_F(WalkTest, WalkingIntoAnExitRequestsTheMapOnceEvenAtASecondExit) {
  addExit(500, 548);
  addExit(600, 648);
  auto c = place(470, GROUND_Y);
  // The point lies beyond both exits, so the walk is ended by the first one and not by arriving.
  walkTo(700, GROUND_Y);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(world.sent.count(CHANGE_MAP), 1);
  EXPECT_TRUE(main().world().ischangingMap);
  EXPECT_TRUE(main().world().isLockKey);
  EXPECT_TRUE(main().gameCanvas().isWaiting());
  // Put into the second exit by hand: with a change already under way it must send nothing.
  c->cx = 620;
  step(3);
  EXPECT_EQ(world.sent.count(CHANGE_MAP), 1);
}

TEST_F(WalkTest, TheOwnCharacterStaysInsideTheMap) {
  const int32_t pxw = main().tileMap().pxw;
  auto c = place(4, GROUND_Y, Char::A_RUN);
  // Without the limit this step would end at -1; the character is held 10 pixels inside the side
  // and loses its speed.
  c->cvx = -5;
  step();
  EXPECT_EQ(c->cx, 10);
  EXPECT_EQ(c->cvx, 0);
  // The right side has the same margin, and it holds for a standing character too.
  c->cx = pxw - 3;
  c->statusMe = Char::A_STAND;
  step();
  EXPECT_EQ(c->cx, pxw - 10);
}

// ---- taps ------------------------------------------------------------------------------

TEST_F(WalkTest, TapsNearTheSidesWalkToTheSideWithoutAMarker) {
  const int32_t pxw = main().tileMap().pxw;
  struct {
    int32_t xClick, xEnd;
    // Whether clickMoving is set. Taps at 20 and 47 are drawn to the side and leave it unset,
    // while 48, and 0 itself, keep their own x and set it.
    bool marker;
  } cases[] = {{20, 0, false}, {47, 0, false}, {pxw - 20, pxw, false}, {0, 0, true}, {48, 48, true}};
  for (const auto& tc : cases) {
    place(300, GROUND_Y);
    // The rounds share one character, so the point left by the last tap is cleared first.
    me()->hasCurrentMovePoint = false;
    gs().clickMoving = false;
    gs().checkClickMoveTo(tc.xClick, GROUND_Y, 0);
    ASSERT_TRUE(me()->hasCurrentMovePoint) << tc.xClick;
    EXPECT_EQ(me()->currentMovePoint.xEnd, tc.xEnd) << tc.xClick;
    EXPECT_EQ(gs().clickMoving, tc.marker) << tc.xClick;
  }
}

TEST_F(WalkTest, ATapJustBesideAndBelowDoesNothing) {
  place(300, GROUND_Y - 48, Char::A_FLY);
  // The tap is 8 pixels to the right of the character and 38 below it.
  gs().checkClickMoveTo(308, GROUND_Y - 10, 0);
  EXPECT_FALSE(me()->hasCurrentMovePoint);
  EXPECT_FALSE(gs().clickMoving);
}

TEST_F(WalkTest, ATapInTheAirLandsOnASurfaceUnlessTheCharacterFlies) {
  struct {
    bool canFly;
    int32_t yClick, yEnd;
    bool onTop;
    // Steps of hovering granted by the tap; only a point that stays in the air gets them.
    int32_t delayFall;
  } cases[] = {
      {false, 100, GROUND_Y, true, 0},       // dropped onto the floor below
      {false, GROUND_Y + 30, GROUND_Y, true, 0},  // inside the floor: raised onto its top
      {true, 100, 100, false, 20},           // a flier keeps it in the air and hovers
      {true, GROUND_Y - 40, GROUND_Y, true, 0},   // ... unless a surface is that close below
  };
  for (const auto& tc : cases) {
    auto c = place(100, GROUND_Y);
    c->canFly = tc.canFly;
    c->cMP = 10;
    gs().checkClickMoveTo(400, tc.yClick, 0);
    ASSERT_TRUE(c->hasCurrentMovePoint);
    EXPECT_EQ(c->currentMovePoint.xEnd, 400);
    EXPECT_EQ(c->currentMovePoint.yEnd, tc.yEnd) << tc.canFly << " " << tc.yClick;
    EXPECT_EQ(gs().clickOnTileTop, tc.onTop);
    EXPECT_EQ(c->delayFall, tc.delayFall);
    // The tap at 400 lies to the right of the character at 100, which turns to face it at once.
    EXPECT_EQ(c->cdir, 1);
    EXPECT_TRUE(gs().clickMoving);
  }
}

// A feature with a panel open keeps the taps on the map.
class PanelFeature final : public Feature {
 public:
  std::string_view name() const override { return "Panel"; }
  bool holdsMapTaps() const override { return true; }
};

TEST_F(WalkTest, ATapIsRefusedWhileTheChatOrAFeaturesPanelIsOpen) {
  PanelFeature panel;
  // Each entry switches one reason for refusal on or off, so the three are tested apart.
  const std::function<void(Main&, bool)> holders[] = {
      [](Main& m, bool on) { m.gameCanvas().isChatOpen = on; },
      [](Main& m, bool on) { m.modFunc().isShowFilterList = on; },
      [&panel](Main& m, bool on) { on ? (void)m.features().add(panel) : m.features().remove(panel); },
  };
  for (const auto& hold : holders) {
    place(100, GROUND_Y);
    me()->hasCurrentMovePoint = false;
    hold(main(), true);
    gs().checkClickMoveTo(400, GROUND_Y, 0);
    EXPECT_FALSE(me()->hasCurrentMovePoint);
    // Takes the reason away again, which also unregisters the local panel before it is destroyed.
    // The same tap must now work, showing that nothing else had stopped it.
    hold(main(), false);
    gs().checkClickMoveTo(400, GROUND_Y, 0);
    EXPECT_TRUE(me()->hasCurrentMovePoint);
  }
}

TEST_F(WalkTest, ATapOnTheMapThroughTheKeyPassWalksThere) {
  place(100, GROUND_Y);
  // A screen tap is shifted by the camera: x = 300 + 50 = 350. Its y of 100 + 20 = 120 is in the
  // air and drops to the floor at 240.
  gs().cmx = 50;
  gs().cmy = 20;
  GameCanvas& c = main().gameCanvas();
  c.pointerPressed(300, 100);
  c.pointerReleased(300, 100);
  gs().updateKey();
  EXPECT_FALSE(me()->hasCurrentMovePoint) << "a single tap waits for the next step";
  c.clearKeyPressed();
  gs().updateKey();
  ASSERT_TRUE(me()->hasCurrentMovePoint);
  EXPECT_EQ(me()->currentMovePoint.xEnd, 350);
  EXPECT_EQ(me()->currentMovePoint.yEnd, GROUND_Y);
  EXPECT_EQ(gs().lastClickCMX, 50);

  // A tap fed to the binder as a map point (the touch controls) walks the same way.
  me()->hasCurrentMovePoint = false;
  // This tap is already in map coordinates, so the camera's 50 is not added and 420 stays 420.
  c.input.tapMap(420, GROUND_Y);
  gs().updateKey();
  ASSERT_TRUE(me()->hasCurrentMovePoint);
  EXPECT_EQ(me()->currentMovePoint.xEnd, 420);
  gs().updateKey();
  EXPECT_FALSE(c.input.takeMapTap()) << "taken once";
}

TEST_F(WalkTest, TappingAnEntranceLabelWalksThereAndGoesThrough) {
  main().gameCanvas().setCanvasSize(640, 360);
  // Unlike the exits from addExit, this one has its first flag set and carries a label that can be
  // tapped.
  auto exit = Waypoint::create(main().tileMap(), main().popUps(), me()->cgender, 300, GROUND_Y - 48,
                               360, GROUND_Y, true, false, "Cổng");
  ASSERT_TRUE(exit);
  main().popUps().updateVisibility(MapView{0, 0, 640, 360});
  place(100, GROUND_Y);
  GameCanvas& c = main().gameCanvas();
  // Pressing and releasing at the same place, 4 pixels above the label's cy, makes a single tap.
  c.pointerPressed(exit->popup->cx, exit->popup->cy - 4);
  c.pointerReleased(exit->popup->cx, exit->popup->cy - 4);
  gs().updateKey();
  c.clearKeyPressed();
  gs().updateKey();  // the single tap's step
  ASSERT_TRUE(me()->hasCurrentMovePoint);
  // The tap only starts the walk; the request waits until the character gets there.
  EXPECT_EQ(world.sent.count(CHANGE_MAP), 0);
  for (int i = 0; i < 80 && world.sent.count(CHANGE_MAP) == 0; ++i) step();
  EXPECT_EQ(world.sent.count(CHANGE_MAP), 1);
  // The loop stopped at the request, so this shows that it was sent from inside the entrance.
  EXPECT_TRUE(exit->contains(me()->cx, me()->cy));
  EXPECT_FALSE(me()->endMovePointCommand);
}

}  // namespace
}  // namespace kvo
