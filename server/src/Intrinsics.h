#pragma once
// Intrinsics: every character may open one of a fixed list of choices at a value in the
// choice's range. The list is shown on request (112, and entry 0 of the intrinsic master's
// menu); entry 2 of that menu asks whether to open a new one, and its entry 0 opens one at
// random, drawn from the world's chances. The intrinsic master (NPC 5) stands on no map: its
// menu answers wherever the player is.
#include <cstdint>
#include <string>
#include <vector>

#include "CharacterPlay.h"
#include "wire/messages/Companion.h"

namespace kvo::server {

class World;
struct Player;

namespace intrinsics {

inline constexpr int16_t NPC = messages::INTRINSIC_MASTER;
inline constexpr int8_t SHOW_LIST = messages::INTRINSIC_SHOW_LIST, OPEN_NEW = messages::INTRINSIC_OPEN_NEW,
                        YES = messages::INTRINSIC_YES;

struct Choice {
  std::string name;   // "Tăng sức đánh"
  std::string sign;   // "+" or "dưới "
  int8_t lo = 0, hi = 0;
};
const std::vector<Choice>& choices();
// "Tăng sức đánh +5 đến 15%".
std::string choiceText(const Choice& c);
// "Tăng sức đánh +12%", or "Chưa có nội tại".
std::string openedText(const OpenedIntrinsic& opened);

// An entry of the master's menu (confirmMenu with NPC 5).
void onMenu(World& w, Player& p, int8_t select);

}  // namespace intrinsics

}  // namespace kvo::server
