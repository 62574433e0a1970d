/*
 * Turns key codes and pad buttons into changes of the shared key slots, and some codes straight
 * into actions. The key-code path touches every slot of a code, the action path only the one
 * slotOf picks for the device. A press sets pressed and held together; a release leaves pressed
 * alone, so a press shorter than a step can still be read.
 */
#include "game/InputBinder.h"

namespace kvo {

std::optional<InputAction> dialogActionOfKeyCode(int32_t code) {
  switch (code) {
    case -6:
    case -21: return InputAction::LeftSoft;
    case -7:
    case -22: return InputAction::RightSoft;
    case -5:
    case 10: return InputAction::Fire;
    case -1:
    case -38: return InputAction::Up;
    case -2:
    case -39: return InputAction::Down;
    default: return std::nullopt;
  }
}

// Matches lowercase letters only. The actions returned have no slot, so pressed(), held() and
// take() answer false for them and the caller must act on the result itself.
std::optional<InputAction> InputBinder::typedAction(int32_t code) {
  switch (code) {
    case 'r': return InputAction::OpenChat;
    case 'a': return InputAction::HubMoveLeft;
    case 'd': return InputAction::HubMoveRight;
    case 'w': return InputAction::HubMoveUp;
    case 's': return InputAction::HubMoveDown;
    case 'b': return InputAction::HubBossCommand;
    case 'c': return InputAction::HubCapsule;
    case 't': return InputAction::HubTrainingCharm;
    case 'e': return InputAction::HubFriends;
    case 'f': return InputAction::HubFusion;
    case 'g': return InputAction::HubTrade;
    case 'h': return InputAction::HubZoneUpdates;
    case 'j': return InputAction::HubTravelLeft;
    case 'k': return InputAction::HubTravelCenter;
    case 'l': return InputAction::HubTravelRight;
    case 'm': return InputAction::HubZoneList;
    case 'n': return InputAction::HubPickUp;
    case 'u': return InputAction::HubAutoAttack;
    case 'x': return InputAction::HubMenu;
    default: return std::nullopt;
  }
}

void InputBinder::keyDown(int32_t code) {
  for (int slot : slotsOfKeyCode(code)) pressed_[slot] = held_[slot] = true;
}

void InputBinder::keyUp(int32_t code) {
  for (int slot : slotsOfKeyCode(code)) {
    held_[slot] = false;
    if (releaseSetsReleasedFlag(slot)) released_[slot] = true;
  }
}

void InputBinder::press(InputAction action) {
  // slotOf gives -1 for an action of typed characters, which must not index the arrays.
  if (!hasSlot(action)) return;
  const int slot = slotOf(action);
  pressed_[slot] = held_[slot] = true;
}

void InputBinder::release(InputAction action) {
  if (!hasSlot(action)) return;
  const int slot = slotOf(action);
  held_[slot] = false;
  if (releaseSetsReleasedFlag(slot)) released_[slot] = true;
}

std::optional<MapTap> InputBinder::takeMapTap() {
  // Copied before the reset, so each tap is handed out once.
  std::optional<MapTap> tap = tap_;
  tap_.reset();
  return tap;
}

}  // namespace kvo
