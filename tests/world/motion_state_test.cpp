// Character motion over a small grid: jumping into flight, ceilings, falling, landing,
// hovering, ledges and exits reached by jumping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

using test::GROUND_Y;

// Commands by which the recorded requests are counted.
constexpr int8_t CHAR_MOVE = -7, CHANGE_MAP = -23, MAP_OFFLINE = -33;

// Drives the own character one motion step at a time over the flat floor, or over a grid that a
// test loads in its place. Each step also carries out the intents it raised, so requests appear in
// world.sent.
class MotionTest : public ::testing::Test {
 protected:
  Main& main() { return world.main(); }
  std::shared_ptr<Char> me() { return main().world().myCharz(); }

  // The own character at (x, y) in a state, its position already reported.
  std::shared_ptr<Char> place(int32_t x, int32_t y, int32_t state) {
    auto c = me();
    // The sent position starts equal to the real one, so placing the character leaves no
    // difference to report and a test can count the reports its own steps cause.
    c->cx = c->cxSend = x;
    c->cy = c->cySend = y;
    c->statusMe = state;
    return c;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(*me());
  }

  test::MotionWorld world;
};

// The facing direction, 1 for right and -1 for left.
struct JumpCase {
  int32_t dir;
};
class JumpTest : public MotionTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, RisesTenToOneThenFlies) {
  auto c = place(300, GROUND_Y, Char::A_STAND);
  c->cdir = GetParam().dir;
  main().gameScr().setCharJump(0);
  int32_t y = c->cy;
  // Nine steps rise 10, 9 and so on down to 2, 54 pixels in all, taking the character from 240 to
  // 186.
  for (int rise = 10; rise >= 2; --rise) {
    step();
    EXPECT_EQ(y - c->cy, rise);
    EXPECT_EQ(c->statusMe, Char::A_JUMP);
    y = c->cy;
  }
  step();
  // The last pixel of the rise is where the flight starts; the flight sits mid-tile.
  EXPECT_EQ(c->cyStartFall, y - 1);
  EXPECT_EQ(c->statusMe, Char::A_FLY);
  EXPECT_EQ(c->cvx, 4 * GetParam().dir);
  // The tenth step rises the last pixel to 185. That lies in tile row 7, since 185 / 24 is 7, so
  // the flight is put at 7 * 24 + 12 = 180.
  EXPECT_EQ(c->cy, (y - 1) / 24 * 24 + 12);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, JumpTest, ::testing::Values(JumpCase{1}, JumpCase{-1}));

TEST_F(MotionTest, CeilingTwoPixelsAboveTheHeadEndsTheJumpAtOnce) {
  auto rows = test::flatGround();
  rows[8] = std::string(40, 'C');  // undersides at y 192..215
  test::loadGrid(main(), rows);
  auto c = place(300, GROUND_Y, Char::A_STAND);
  // ch comes to 47, which puts the test point at 240 - 47 + 24 = 217.
  c->ch = GROUND_Y + 24 - 217;  // the head test point two pixels below the ceiling
  main().gameScr().setCharJump(0);
  step();
  EXPECT_EQ(c->statusMe, Char::A_FALL);
  EXPECT_EQ(c->cvy, 1);
  EXPECT_EQ(c->cy, GROUND_Y);
  // The blocked jump left the character on the tile top, so the first step of the fall already
  // lands it.
  step();
  EXPECT_EQ(c->statusMe, Char::A_STAND);
}

TEST_F(MotionTest, FallSpeedNeverExceedsEight) {
  // 40 rows of air are 960 pixels high. 60 steps of at most 8 from y = 10 end no lower than 490,
  // so the fall never leaves the grid.
  test::loadGrid(main(), std::vector<std::string>(40, std::string(40, '.')));
  auto c = place(300, 10, Char::A_FALL);
  int32_t fastest = 0;
  for (int i = 0; i < 60; ++i) {
    const int32_t y = c->cy;
    step();
    fastest = std::max(fastest, c->cy - y);
    EXPECT_LE(c->cvy, 8);
  }
  // Checks that the limit is really reached; a fall that stayed slower would pass the check in the
  // loop.
  EXPECT_EQ(fastest, 8);
}

struct LandingCase {
  const char* name;
  int32_t cy, cvy;
  int steps;  // steps until standing
};
class LandingTest : public MotionTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, LandsOnTheTileTop) {
  const auto& tc = GetParam();
  auto c = place(300, tc.cy, Char::A_FALL);
  c->cvy = tc.cvy;
  // Runs one step fewer than the case allows, and not at all when landing takes a single step.
  for (int i = 1; i < tc.steps; ++i) {
    step();
    EXPECT_EQ(c->statusMe, Char::A_FALL) << "step " << i;
  }
  step();
  EXPECT_EQ(c->statusMe, Char::A_STAND);
  EXPECT_EQ(c->cy, GROUND_Y);
  EXPECT_EQ(c->cvy, 0);
}

// The names work out with the speed raised by one, up to 8, before the move. 229 at speed 7 goes
// to 237, three above the top at 240, and snaps; 228 goes to 236 and needs another step. 235 at
// speed 2 goes to 238, near enough but too slow. 225 goes to 233, and the next 8 pixels would pass
// the top.
INSTANTIATE_TEST_SUITE_P(
    Falls, LandingTest,
    ::testing::Values(LandingCase{"AlreadyOnTheTop", GROUND_Y, 0, 1},
                      LandingCase{"EndsExactlyOnTheTop", 233, 6, 1},
                      LandingCase{"ThreeAboveSnaps", 229, 7, 1},
                      LandingCase{"FourAboveWaits", 228, 7, 2},
                      LandingCase{"TooSlowToLandThenSnaps", 235, 2, 2},
                      LandingCase{"PassesTheTopThenSnaps", 225, 7, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// drop is the height above the floor, and hover the number of steps the fall is held back.
struct HoverCase {
  const char* name;
  int32_t drop;
  int32_t hover;
};
class HoverTest : public MotionTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverTest, AFlightThatStopsHoversOnlyOverADeepDrop) {
  const auto& tc = GetParam();
  auto c = place(300, GROUND_Y - tc.drop, Char::A_FLY);
  c->cvx = 1;
  step();  // the last bit of speed goes: the flight ends
  ASSERT_EQ(c->statusMe, Char::A_FALL);
  EXPECT_EQ(c->delayFall, tc.hover);
  const int32_t start = c->cy;
  // With a hover of 0 this loop is skipped, and the step after it must already fall.
  for (int i = 0; i < tc.hover; ++i) {
    step();
    EXPECT_LE(std::abs(c->cy - start), 10) << "hover step " << i;
  }
  EXPECT_EQ(c->delayFall, 0);
  const int32_t y = c->cy;
  step();
  EXPECT_GT(c->cy, y);
}

INSTANTIATE_TEST_SUITE_P(Drops, HoverTest,
                         ::testing::Values(HoverCase{"TwoHundred", 200, 40},
                                           HoverCase{"OneHundred", 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionTest, RunningOffALedgeReportsThenFallsAtThreeInTheFacingDirection) {
  for (int32_t dir : {1, -1}) {
    auto rows = test::flatGround();
    for (int y = 10; y < 16; ++y)
      for (int x = 0; x < 40; ++x)
        if (dir == 1 ? x >= 5 : x < 10) rows[y][x] = '.';
    test::loadGrid(main(), rows);
    // For dir 1 the floor keeps columns 0 to 4 and ends at x = 120, so a step of 5 from 118
    // reaches 123. For dir -1 it begins at x = 240, and 242 goes to 237.
    auto c = place(dir == 1 ? 118 : 242, GROUND_Y, Char::A_RUN);
    c->cdir = dir;
    c->cvx = 5 * dir;
    // Both directions share one world, so the first one's report must not be counted again.
    world.sent.commands.clear();
    step();
    EXPECT_EQ(c->statusMe, Char::A_FALL) << dir;
    EXPECT_EQ(c->cvx, 3 * dir);
    ASSERT_EQ(world.sent.count(CHAR_MOVE), 1) << dir;
    EXPECT_EQ(c->cxSend, dir == 1 ? 123 : 237);
    EXPECT_EQ(c->cySend, GROUND_Y);  // reported before the fall moved it
  }
}

TEST_F(MotionTest, RunningIntoASideBlockStopsAgainstIt) {
  auto rows = test::flatGround();
  rows[9][6] = '|';  // x 144..167
  test::loadGrid(main(), rows);
  auto c = place(120, GROUND_Y, Char::A_RUN);
  c->cvx = 5;
  for (int i = 0; i < 5; ++i) step();
  // The character stops with its position chw pixels short of the block's left side at 144.
  EXPECT_EQ(c->cx, 144 - c->chw);
  EXPECT_EQ(c->cvx, 0);
}

// The map id decides which request an exit sends and whether the keys are locked meanwhile.
struct ExitCase {
  int32_t mapId;
  int8_t request;
  bool locksKeys;
};
class ExitByJumpTest : public MotionTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitByJumpTest, JumpingIntoAnExitRequestsTheChangeOnce) {
  main().tileMap().mapID = GetParam().mapId;
  // A walk-through exit above the floor: standing below it does not count.
  main().tileMap().vGo.addElement(
      std::make_shared<Waypoint>(int16_t{280}, int16_t{150}, int16_t{320}, int16_t{220},
                                 false, false));
  auto c = place(300, GROUND_Y, Char::A_STAND);
  // The exit ends at y = 220 and the character stands at 240, so no request may go out yet.
  step(3);
  EXPECT_EQ(world.sent.count(GetParam().request), 0);
  // The first jump goes through 230 and 221 to 213, inside the exit, on its third step. The later
  // jumps check that a change under way holds back further requests.
  for (int jump = 0; jump < 3; ++jump) {
    main().gameScr().setCharJump(0);
    step(12);
  }
  EXPECT_EQ(world.sent.count(GetParam().request), 1);
  EXPECT_TRUE(main().world().ischangingMap);
  EXPECT_EQ(main().world().isLockKey, GetParam().locksKeys);
}

INSTANTIATE_TEST_SUITE_P(Maps, ExitByJumpTest,
                         ::testing::Values(ExitCase{5, CHANGE_MAP, true},
                                           ExitCase{39, MAP_OFFLINE, false}));

}  // namespace
}  // namespace kvo
