#pragma once
// Crystallizing at the crystal smith (NPC 21, on the island map): an item of equipment gains
// crystal stars, one at a time, for gold and by chance; and the gold bars that pay for it.
#include <cstdint>

namespace kvo::server {

class World;
struct Player;

namespace crystal {

inline constexpr int NPC_SMITH = 21;
inline constexpr int16_t GOLD_BAR = 457;
inline constexpr int64_t GOLD_PER_BAR = 5'000'000'000;

bool isSmith(int npcTemplate);
// The smith's menu (32): crystallizing (entry 0) or not.
void sendMenu(World& w, Player& p);
// An entry of the smith's menu, or the confirmation of an offer that a combine request made.
void onConfirm(World& w, Player& p, int select);
// One gold bar of that bag slot turns into GOLD_PER_BAR gold.
void sellGoldBar(World& w, Player& p, int index);

}  // namespace crystal
}  // namespace kvo::server
