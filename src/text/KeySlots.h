#pragma once
// The numbered key slots that screens, dialogs and the automation read each step, and which
// client key codes set them. The slots have their names here and nowhere else; what a slot
// means to a screen (an input action) is game/InputBinder's.
#include <array>
#include <cstdint>
#include <span>

namespace kvo {

constexpr int KEY_SLOT_COUNT = 30;
using KeySlotArray = std::array<bool, KEY_SLOT_COUNT>;

namespace keyslot {
// Slots 0-9 are the digits; on a phone pad 2, 4, 6, 8 and 5 are the arrows and fire, 1 and 3
// the upward diagonals.
constexpr int UP_LEFT = 1, UP_RIGHT = 3;
constexpr int PAD_UP = 2, PAD_LEFT = 4, PAD_FIRE = 5, PAD_RIGHT = 6, PAD_DOWN = 8;
constexpr int STAR = 10, HASH = 11, LEFT_SOFT = 12, RIGHT_SOFT = 13, CLEAR = 14;
constexpr int FIRE_KEY = 15;  // fire sets this and FIRE
constexpr int TAB = 16, Q = 17;
constexpr int UP = 21, DOWN = 22, LEFT = 23, RIGHT = 24, FIRE = 25;
}  // namespace keyslot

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
