#pragma once
// What the player asks for, whatever fed it: a key, a button of the touch pad or a dialog's
// key, a tap on the map. Screens and features read actions; which key slot stands for which
// action is game/InputBinder's alone.
#include <cstdint>
#include <optional>

namespace kvo {

enum class InputAction : uint8_t {
  // Moving through a screen's choices and confirming: the arrow slots on a desktop, the
  // phone pad's 2, 8, 4, 6 and 5 elsewhere.
  Up,
  Down,
  Left,
  Right,
  Fire,
  LeftSoft,
  RightSoft,
  // The game screen's movement keys also read Up, Down, Left, Right and Fire, and the two
  // diagonals of the phone pad (1 and 3; the slots of the digits on every device).
  UpLeft,
  UpRight,
  // The game screen's hotkeys: Tab focuses the next object, Q picks up the nearest item.
  NextFocus,
  PickItem,
  // The game screen's fighting: the digit keys select the skills of their key slots (1 to 9,
  // then 0), "*" drinks a restorative.
  Skill1,
  Skill2,
  Skill3,
  Skill4,
  Skill5,
  Skill6,
  Skill7,
  Skill8,
  Skill9,
  Skill0,
  UsePotion,
  // Typed characters on the game screen that no key slot holds (InputBinder::typedAction):
  // "r" opens the chat field; the automation hub's hotkeys.
  OpenChat,
  HubMoveLeft,       // a
  HubMoveRight,      // d
  HubMoveUp,         // w
  HubMoveDown,       // s
  HubBossCommand,    // b
  HubCapsule,        // c
  HubTrainingCharm,  // t
  HubFriends,        // e
  HubFusion,         // f
  HubTrade,          // g
  HubZoneUpdates,    // h
  HubTravelLeft,     // j
  HubTravelCenter,   // k
  HubTravelRight,    // l
  HubZoneList,       // m
  HubPickUp,         // n
  HubAutoAttack,     // u
  HubMenu,           // x
};
// The actions up to UsePotion stand for key slots; the rest come from typed characters.
inline constexpr int SLOT_ACTION_COUNT = static_cast<int>(InputAction::UsePotion) + 1;
inline constexpr int INPUT_ACTION_COUNT = static_cast<int>(InputAction::HubMenu) + 1;

// The actions that steer the own character on the game screen. The player who steers takes
// the character back from the stock auto-play (game/AutoPlay.h).
inline constexpr InputAction MOVEMENT_ACTIONS[] = {InputAction::Left, InputAction::Right, InputAction::Up,
                                                   InputAction::UpLeft, InputAction::UpRight};

// The skill key of a digit (0 to 9).
inline InputAction skillKeyOfDigit(int digit) {
  return digit == 0 ? InputAction::Skill0 : static_cast<InputAction>(static_cast<int>(InputAction::Skill1) + digit - 1);
}

// The action a key code asks of a dialog (arrows, fire, the soft keys); none for the rest.
std::optional<InputAction> dialogActionOfKeyCode(int32_t code);

}  // namespace kvo
