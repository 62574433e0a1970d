/*
 * Maps client key codes, such as those MyKeyMap produces, to key slots, and sorts codes and slots
 * into the groups that key handling asks about. The returned spans point into the constant arrays
 * here, so they stay valid for the whole run.
 */
#include "text/KeySlots.h"

namespace kvo {
namespace {

constexpr int kDigitSlots[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
using namespace keyslot;
constexpr int kStar[] = {STAR};
constexpr int kHash[] = {HASH};
constexpr int kLeftSoft[] = {LEFT_SOFT};
constexpr int kRightSoft[] = {RIGHT_SOFT};
constexpr int kClear[] = {CLEAR};
constexpr int kFire[] = {FIRE_KEY, FIRE};
constexpr int kTab[] = {TAB};
constexpr int kQ[] = {Q};
constexpr int kUp[] = {UP};
constexpr int kDown[] = {DOWN};
constexpr int kLeft[] = {LEFT};
constexpr int kRight[] = {RIGHT};

}  // namespace

std::span<const int> slotsOfKeyCode(int32_t code) {
  // Each digit is a one-element view into the table: '7' gives slot 7 alone.
  if (code >= '0' && code <= '9') return {&kDigitSlots[code - '0'], 1};
  switch (code) {
    case '*': return kStar;
    case '#': return kHash;
    case -6:
    case -21: return kLeftSoft;
    case -7:
    case -22: return kRightSoft;
    case -8: return kClear;
    case -5:
    case 10: return kFire;
    case -26: return kTab;
    case 'q': return kQ;
    case -1:
    case -38: return kUp;
    case -2:
    case -39: return kDown;
    case -3: return kLeft;
    case -4: return kRight;
    default: return {};
  }
}

bool releaseSetsReleasedFlag(int slot) {
  // Both fire slots, 15 and 25, do set the released flag; the range covers only 21 to 24.
  return slot != keyslot::CLEAR && slot != keyslot::TAB && (slot < keyslot::UP || slot > keyslot::RIGHT);
}

bool isAsciiKeyCode(int32_t code) {
  // 65 to 122 also takes in the punctuation between 'Z' and 'a'.
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 122) || code == 8 ||
         code == 10 || code == 13 || code == 31 || code == 32;
}

bool isMoveOrFireKeyCode(int32_t code) {
  return (code >= -5 && code <= -1) || code == -38 || code == -39 || code == 10;
}

bool isNumberPadMoveDigit(int32_t code) {
  return (code >= '1' && code <= '6') || code == '8';
}

}  // namespace kvo
