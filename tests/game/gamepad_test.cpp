// The touch stick: its size class, rest and grab zone by canvas size, the angle of a finger,
// the direction sectors, the dead zone, a touch begun outside the zone, and the lift.
#include <gtest/gtest.h>

#include <vector>

#include "game/GamePad.h"
#include "game/InputBinder.h"

namespace kvo {
namespace {

class Stick : public ::testing::Test {
 protected:
  // A finger pressed at (x, y), then held still at (x + dx, y + dy).
  void drag(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    touch.press(x, y);
    pad.update(touch, 1, false, input);
    for (size_t i = 0; i < touch.ring.size(); ++i) touch.move(x + dx, y + dy);
    pad.update(touch, 1, false, input);
  }
  std::vector<int> heldSlots() const {
    std::vector<int> out;
    for (int i = 0; i < KEY_SLOT_COUNT; ++i)
      if (held[static_cast<size_t>(i)]) out.push_back(i);
    return out;
  }
  KeySlotArray pressed{}, held{}, released{};
  bool desktop = false;
  InputBinder input{pressed, held, released, desktop};
  GamePad pad{400, 240};  // large: the zone is x 0 to 130, y 60 to 240
  StickTouch touch;
};

TEST(StickGeometry, SizeRestAndZoneByCanvasWidth) {
  struct Case {
    int32_t w, h;
    bool small, medium, large;
    int32_t restX, restY, wZone, yZone, hZone;
  };
  const Case cases[] = {
      {299, 200, true, false, false, 45, 110, 149, 50, 120},
      {300, 200, false, true, false, 45, 110, 150, 50, 120},
      {380, 240, false, true, false, 45, 150, 190, 60, 160},
      {381, 240, false, false, true, 45, 195, 121, 60, 240},
  };
  for (const Case& c : cases) {
    const GamePad pad(c.w, c.h);
    EXPECT_EQ(pad.isSmallGamePad, c.small) << c.w;
    EXPECT_EQ(pad.isMediumGamePad, c.medium) << c.w;
    EXPECT_EQ(pad.isLargeGamePad, c.large) << c.w;
    EXPECT_EQ(pad.xC, c.restX) << c.w;
    EXPECT_EQ(pad.yC, c.restY) << c.w;
    EXPECT_EQ(pad.xZone, 0);
    EXPECT_EQ(pad.wZone, c.wZone) << c.w;
    EXPECT_EQ(pad.yZone, c.yZone) << c.w;
    EXPECT_EQ(pad.hZone, c.hZone) << c.w;
  }
}

TEST(StickGeometry, AngleOfAFinger) {
  struct Case {
    int32_t dx, dy, angle;
  };
  const Case cases[] = {
      {10, 0, 0},   {0, 10, 90},    {-10, 0, 180}, {0, -10, 270}, {0, 0, 270},
      {10, 10, 45}, {-10, 10, 135}, {-10, -10, 225}, {10, -10, 315},
  };
  for (const Case& c : cases) EXPECT_EQ(angleOf(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  EXPECT_EQ(isqrt(24), 4);
  EXPECT_EQ(isqrt(25), 5);
}

TEST_F(Stick, TheSectorsHoldTheirSlots) {
  struct Case {
    int32_t dx, dy;  // from the press point, y down
    std::vector<int> slots;
  };
  // The pad's slots: up 2, left 4, right 6, down 8 (each held and pressed).
  const Case cases[] = {
      {20, 0, {6}},          // 0 degrees
      {20, 7, {6}},          // 20
      {20, 11, {}},          // 29: the lower right diagonal holds nothing
      {20, 20, {6}},         // 45
      {0, 20, {8}},          // 90
      {-20, 20, {4}},        // 135: the lower left diagonal is left
      {-20, 0, {4}},         // 180
      {-20, -20, {2, 4}},    // 225
      {0, -20, {2}},         // 270
      {20, -20, {2, 6}},     // 315
      {20, -5, {6}},         // 345
  };
  for (const Case& c : cases) {
    pressed.fill(false);
    held.fill(false);
    touch.release(0, 0);
    pad.update(touch, 1, false, input);
    drag(60, 150, c.dx, c.dy);
    EXPECT_EQ(heldSlots(), c.slots) << c.dx << "," << c.dy << " angle " << pad.angle;
    for (int s : c.slots) EXPECT_TRUE(pressed[static_cast<size_t>(s)]);
  }
}

TEST_F(Stick, TheDeadZoneKeepsTheLastSlotsAndTheLiftLetsGo) {
  drag(60, 150, 20, 0);
  ASSERT_EQ(heldSlots(), std::vector<int>{6});
  EXPECT_TRUE(pad.isGamePad);
  EXPECT_EQ(pad.xC, 60) << "the base jumped to the press point";
  // 3 right and 4 above the centre: inside the dead zone.
  touch.move(63, 146);
  pad.update(touch, 1, false, input);
  EXPECT_EQ(heldSlots(), std::vector<int>{6});
  // Outside the base the knob stays on its rim.
  touch.move(160, 150);
  pad.update(touch, 1, false, input);
  EXPECT_EQ(pad.xM, 60 + GamePad::R);
  EXPECT_EQ(pad.yM, 150);
  touch.release(160, 150);
  pad.update(touch, 1, false, input);
  EXPECT_TRUE(heldSlots().empty());
  EXPECT_FALSE(pad.isGamePad);
  EXPECT_EQ(pad.xC, 45);
  EXPECT_EQ(pad.yC, 195);
  EXPECT_EQ(pad.xM, 45);
}

TEST_F(Stick, ATouchBegunOutsideTheZoneMovesNothing) {
  drag(300, 150, -200, 0);  // slides into the zone
  EXPECT_TRUE(heldSlots().empty());
  EXPECT_FALSE(pad.isGamePad);
  EXPECT_EQ(pad.xC, 45);
}

TEST_F(Stick, ADiagonalSlideSetsNothingUntilItSteadies) {
  touch.press(60, 150);
  pad.update(touch, 1, false, input);
  touch.move(65, 145);
  touch.move(70, 140);
  touch.move(75, 135);
  pad.update(touch, 1, false, input);
  EXPECT_TRUE(heldSlots().empty());
  // In a jump the finger counts as steady.
  pad.update(touch, 1, true, input);
  EXPECT_EQ(heldSlots(), (std::vector<int>{2, 6}));
}

TEST_F(Stick, TapToMoveIsRefusedInTheZoneAndTheButtonStrip) {
  EXPECT_TRUE(pad.disableClickMove(1, 100, 100));
  EXPECT_TRUE(pad.disableClickMove(1, 350, 10));
  EXPECT_FALSE(pad.disableClickMove(1, 200, 100));
  EXPECT_FALSE(pad.disableClickMove(0, 100, 100)) << "the stick off";
  EXPECT_FALSE(pad.disableCheckDrag(1));
}

}  // namespace
}  // namespace kvo
