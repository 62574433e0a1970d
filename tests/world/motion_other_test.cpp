// Another player driven by the positions the server reports: jumps to far points, runs,
// jumps and flies to near ones, and comes to rest on the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

using test::GROUND_Y;

class OtherPlayerTest : public ::testing::Test {
 protected:
  OtherPlayerTest() {
    other->charID = 7;
    other->cx = 100;
    other->cy = GROUND_Y;
    other->cspeedGoc = 5;
    world.main().mapState().vCharInMap.addElement(other);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(*other);
  }

  test::MotionWorld world;
  std::shared_ptr<Char> other = std::make_shared<Char>();
};

TEST_F(OtherPlayerTest, FarReportsArePlacedAtOnceWithAShadowForTenSteps) {
  struct {
    int32_t toX, toY, type;
  } cases[] = {{220, GROUND_Y, 0}, {-20, GROUND_Y, 0}, {100, GROUND_Y - 301, 0}, {130, GROUND_Y, 1}};
  for (const auto& tc : cases) {
    other->cx = 100;
    other->cy = GROUND_Y;
    other->moveTo(110, GROUND_Y);  // a pending walk is forgotten
    other->moveTo(tc.toX, tc.toY, tc.type);
    EXPECT_EQ(other->cx, tc.toX);
    EXPECT_EQ(other->cy, tc.toY);
    EXPECT_EQ(other->shadowX, 100);
    EXPECT_EQ(other->shadowY, GROUND_Y);
    EXPECT_EQ(other->vMovePoints.size(), 0);
    EXPECT_FALSE(other->hasCurrentMovePoint);
    EXPECT_EQ(other->statusMe, Char::A_NOTHING);
    EXPECT_EQ(other->cf, 25);
    step(9);
    EXPECT_EQ(other->shadowLife, 1);
    step();
    EXPECT_EQ(other->shadowLife, 0);
  }
}

TEST_F(OtherPlayerTest, ReportsAreQueuedByKind) {
  struct {
    int32_t dx, dy, status, dir;
  } cases[] = {{0, 0, 1, 0}, {90, 0, 2, 1}, {-90, 0, 2, -1}, {50, -40, 3, 1},
               {0, -40, 3, 0}, {-5, 60, 4, -1}, {100, 300, 4, 1}};
  for (const auto& tc : cases) {
    other->vMovePoints.removeAllElements();
    other->statusMe = Char::A_RUN;
    other->moveTo(other->cx + tc.dx, other->cy + tc.dy);
    ASSERT_EQ(other->vMovePoints.size(), 1);
    EXPECT_EQ(other->vMovePoints.elementAt(0).status, tc.status) << tc.dx << "," << tc.dy;
    EXPECT_EQ(other->vMovePoints.elementAt(0).dir, tc.dir) << tc.dx << "," << tc.dy;
    EXPECT_EQ(other->statusMe, Char::A_NOTHING);
    EXPECT_EQ(other->statusBeforeNothing, Char::A_RUN);
  }
}

TEST_F(OtherPlayerTest, NinetyPixelsOnTheSameHeightRunsThereAndStands) {
  other->moveTo(190, GROUND_Y);
  step();
  EXPECT_EQ(other->statusMe, Char::A_RUN);
  EXPECT_EQ(other->cvx, 5);
  int32_t x = other->cx;
  for (int i = 0; i < 40 && other->statusMe != Char::A_STAND; ++i) {
    step();
    EXPECT_LE(std::abs(other->cx - x), 16) << "no jump on the way";
    x = other->cx;
  }
  EXPECT_EQ(other->statusMe, Char::A_STAND);
  EXPECT_EQ(other->cx, 190);
  EXPECT_EQ(other->cy, GROUND_Y);
}

TEST_F(OtherPlayerTest, FortyUpFiftyRightJumpsFromTheGroundAndFliesFromTheAir) {
  struct {
    int32_t startY;
    int32_t state, cvx, cvy;
  } cases[] = {{GROUND_Y, Char::A_JUMP, 5, -10}, {GROUND_Y - 100, Char::A_FLY, 5, -4}};
  for (const auto& tc : cases) {
    other->statusMe = Char::A_STAND;
    other->hasCurrentMovePoint = false;
    other->cx = 100;
    other->cy = tc.startY;
    other->moveTo(150, tc.startY - 40);
    step();
    // The state's first step already moved it by the speeds it took.
    EXPECT_EQ(other->statusMe, tc.state);
    EXPECT_EQ(other->cx - 100, tc.cvx);
    EXPECT_EQ(other->cy - tc.startY, tc.cvy);
    EXPECT_EQ(other->cdir, 1);
  }
}

TEST_F(OtherPlayerTest, AJumpToAPointBeyondItsReachStillGetsThere) {
  other->moveTo(150, GROUND_Y - 96);
  // The jump tops out at 55 pixels; closing in carries it the rest of the way, and once
  // put on the point in the air it falls again in the same step.
  int32_t highest = other->cy;
  for (int i = 0; i < 60; ++i) {
    step();
    highest = std::min(highest, other->cy);
    if (!other->hasCurrentMovePoint) break;
  }
  EXPECT_FALSE(other->hasCurrentMovePoint);
  EXPECT_EQ(other->cx, 150);
  EXPECT_LE(highest, GROUND_Y - 96 + 1);
}

}  // namespace
}  // namespace kvo
