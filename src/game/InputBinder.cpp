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
  const int slot = slotOf(action);
  pressed_[slot] = held_[slot] = true;
}

void InputBinder::release(InputAction action) {
  const int slot = slotOf(action);
  held_[slot] = false;
  if (releaseSetsReleasedFlag(slot)) released_[slot] = true;
}

std::optional<MapTap> InputBinder::takeMapTap() {
  std::optional<MapTap> tap = tap_;
  tap_.reset();
  return tap;
}

}  // namespace kvo
