#pragma once
// The numbered key slots that screens, dialogs and the automation read each step, and which
// client key codes set them.
#include <array>
#include <cstdint>
#include <span>

namespace kvo {

constexpr int KEY_SLOT_COUNT = 30;
using KeySlotArray = std::array<bool, KEY_SLOT_COUNT>;

// Slots a client key code sets (none for unlisted codes; fire sets two).
std::span<const int> slotsOfKeyCode(int32_t code);

// Releasing these slots clears the held flag only (clear, Tab and the arrows).
bool releaseSetsReleasedFlag(int slot);

// Codes the screens read as "the last printable key".
bool isAsciiKeyCode(int32_t code);

// Arrows and fire: blocked while the own character attacks.
bool isMoveOrFireKeyCode(int32_t code);

// Digits 1-6 and 8: only in number-pad movement.
bool isNumberPadMoveDigit(int32_t code);

}  // namespace kvo
