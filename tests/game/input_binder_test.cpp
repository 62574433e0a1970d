// The input binder: which key slot stands for each action on a desktop and on a phone pad,
// keys, the touch pad and dialog keys feeding the same slots, and taps on the map.
#include <gtest/gtest.h>

#include "game/InputBinder.h"

namespace kvo {
namespace {

class Binder : public ::testing::Test {
 protected:
  KeySlotArray pressed{}, held{}, released{};
  bool desktop = true;
  InputBinder input{pressed, held, released, desktop};
};

TEST_F(Binder, EachActionReadsItsSlotOnTheDevice) {
  struct Case {
    InputAction action;
    int desktopSlot, padSlot;
  };
  const Case cases[] = {
      {InputAction::Up, 21, 2},         {InputAction::Down, 22, 8},       {InputAction::Left, 23, 4},
      {InputAction::Right, 24, 6},      {InputAction::Fire, 25, 5},       {InputAction::LeftSoft, 12, 12},
      {InputAction::RightSoft, 13, 13}, {InputAction::UpLeft, 1, 1},      {InputAction::UpRight, 3, 3},
      {InputAction::NextFocus, 16, 16}, {InputAction::PickItem, 17, 17},  {InputAction::UsePotion, 10, 10},
  };
  for (const Case& c : cases) {
    desktop = true;
    EXPECT_EQ(input.slotOf(c.action), c.desktopSlot) << static_cast<int>(c.action);
    desktop = false;
    EXPECT_EQ(input.slotOf(c.action), c.padSlot) << static_cast<int>(c.action);
  }
}

TEST_F(Binder, KeysAndTheTouchPadFeedTheSameActions) {
  // The enter key presses fire (both of its slots); taking it uses the press up, the hold stays.
  input.keyDown(10);
  EXPECT_TRUE(pressed[15]);
  EXPECT_TRUE(input.take(InputAction::Fire));
  EXPECT_FALSE(input.take(InputAction::Fire));
  EXPECT_TRUE(input.held(InputAction::Fire));
  input.keyUp(10);
  EXPECT_FALSE(input.held(InputAction::Fire));
  EXPECT_TRUE(released[25]);

  // On a phone the pad's 5 is fire; a touch pad button presses the same slot.
  desktop = false;
  input.keyDown('5');
  EXPECT_TRUE(input.pressed(InputAction::Fire));
  pressed.fill(false);
  input.press(InputAction::Fire);
  EXPECT_TRUE(input.pressed(InputAction::Fire) && input.held(InputAction::Fire));
  input.release(InputAction::Fire);
  EXPECT_FALSE(input.held(InputAction::Fire));

  // The arrows are the desktop's; a phone reads the pad's 6. Their release clears the hold only.
  input.keyDown(-4);
  EXPECT_FALSE(input.held(InputAction::Right)) << "a phone screen reads the pad's 6";
  desktop = true;
  EXPECT_TRUE(input.held(InputAction::Right));
  input.keyUp(-4);
  EXPECT_FALSE(input.held(InputAction::Right));
  EXPECT_FALSE(released[24]);
}

TEST_F(Binder, DialogKeysNameTheirActions) {
  struct Case {
    int32_t code;
    std::optional<InputAction> action;
  };
  const Case cases[] = {
      {-6, InputAction::LeftSoft}, {-21, InputAction::LeftSoft}, {-7, InputAction::RightSoft},
      {-22, InputAction::RightSoft}, {-5, InputAction::Fire},    {10, InputAction::Fire},
      {-1, InputAction::Up},       {-38, InputAction::Up},       {-2, InputAction::Down},
      {-39, InputAction::Down},    {-3, std::nullopt},           {'a', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(dialogActionOfKeyCode(c.code), c.action) << c.code;
}

TEST_F(Binder, TheLatestMapTapIsTakenOnce) {
  EXPECT_FALSE(input.takeMapTap());
  input.tapMap(10, 20);
  input.tapMap(30, 40);
  const auto tap = input.takeMapTap();
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->x, 30);
  EXPECT_EQ(tap->y, 40);
  EXPECT_FALSE(input.takeMapTap());
}

}  // namespace
}  // namespace kvo
