#pragma once
// The one binder between input and actions. Keys, the touch pad (and a dialog's own keys)
// and taps on the map all feed it; screens and features ask it for actions. It works on the
// canvas's key slots (pressed this step, held, released), which it does not own, and keeps
// the latest tap on the map until the game screen takes it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/InputAction.h"
#include "text/KeySlots.h"

namespace kvo {

struct MapTap {
  int32_t x = 0, y = 0;  // map pixels
};

class InputBinder {
 public:
  // `desktop` is read at each use: the variant learns its device after it is made.
  InputBinder(KeySlotArray& pressed, KeySlotArray& held, KeySlotArray& released, const bool& desktop)
      : pressed_(pressed), held_(held), released_(released), desktop_(desktop) {}

  // The key slot an action reads on this device; -1 for an action of typed characters.
  int slotOf(InputAction action) const {
    if (!hasSlot(action)) return -1;
    const auto& slots = desktop_ ? DESKTOP_SLOTS : PAD_SLOTS;
    return slots[static_cast<size_t>(action)];
  }
  static bool hasSlot(InputAction action) { return static_cast<int>(action) < SLOT_ACTION_COUNT; }
  // The action of a character typed on the game screen (GameCanvas.keyAsciiPress) that no
  // key slot holds: the chat key and the automation hub's hotkeys; none for other codes.
  static std::optional<InputAction> typedAction(int32_t code);

  // ---- feeding ----
  // A key went down or up: every slot of its code (text/KeySlots.h).
  void keyDown(int32_t code);
  void keyUp(int32_t code);
  // A button of the touch pad, or a dialog's key, went down or up.
  void press(InputAction action);
  void release(InputAction action);
  // A button tapped: pressed for this step, not held.
  void tap(InputAction action) { pressed_[slotOf(action)] = true; }
  // Every held slot lets go (the touch stick at rest, a lost window).
  void releaseAll() { held_.fill(false); }
  // A tap on the map at (x, y) in map pixels; a later tap replaces one not yet taken.
  void tapMap(int32_t x, int32_t y) { tap_ = MapTap{x, y}; }

  // ---- reading ----
  // Pressed since the step's keys were last cleared (never for an action of typed characters).
  bool pressed(InputAction action) const { return hasSlot(action) && pressed_[slotOf(action)]; }
  bool held(InputAction action) const { return hasSlot(action) && held_[slotOf(action)]; }
  // Pressed, and the press is used up.
  bool take(InputAction action) {
    if (!hasSlot(action)) return false;
    bool& slot = pressed_[slotOf(action)];
    const bool was = slot;
    slot = false;
    return was;
  }
  std::optional<MapTap> takeMapTap();

 private:
  // By action, in InputAction's order, for the actions that stand for key slots.
  using SlotTable = std::array<int, SLOT_ACTION_COUNT>;
  static constexpr SlotTable DESKTOP_SLOTS = {
      keyslot::UP,        keyslot::DOWN,       keyslot::LEFT, keyslot::RIGHT, keyslot::FIRE, keyslot::LEFT_SOFT,
      keyslot::RIGHT_SOFT, keyslot::UP_LEFT,   keyslot::UP_RIGHT, keyslot::TAB, keyslot::Q,
      1, 2, 3, 4, 5, 6, 7, 8, 9, 0, keyslot::STAR};
  static constexpr SlotTable PAD_SLOTS = {
      keyslot::PAD_UP,    keyslot::PAD_DOWN,   keyslot::PAD_LEFT, keyslot::PAD_RIGHT, keyslot::PAD_FIRE,
      keyslot::LEFT_SOFT, keyslot::RIGHT_SOFT, keyslot::UP_LEFT,  keyslot::UP_RIGHT,  keyslot::TAB,
      keyslot::Q,         1, 2, 3, 4, 5, 6, 7, 8, 9, 0, keyslot::STAR};

  KeySlotArray& pressed_;
  KeySlotArray& held_;
  KeySlotArray& released_;
  const bool& desktop_;
  std::optional<MapTap> tap_;
};

}  // namespace kvo
