#pragma once
// The lucky wheel of the wheel keeper (NPC 19 on map 45): the keeper's first menu offers it
// at its entry 2, which opens a second menu: spin for gold (the wheel screen, -127, shows
// what the wheel gives), the wheel chest (a chest panel, -44 of type 2) and close. With the
// screen open each spin (-127 from the client: kind 2, gold, and a count) costs gold and puts
// one prize into the wheel chest; a chest without room for the whole request spins nothing and
// says so. Taking everything from the open chest (6, kind 2) moves what the bag has room for.
#include <string>
#include <vector>

#include "Player.h"

namespace kvo::server {

class World;

namespace wheel {

inline constexpr int MAP = 45, NPC = 19;
inline constexpr int KEEPER_ENTRY = 2;  // of the keeper's first menu level
inline constexpr int64_t GOLD_PER_SPIN = 4'000'000;
inline constexpr int MAX_SPINS = 10;       // in one request
inline constexpr size_t CHEST_SIZE = 50;   // prizes the chest holds
inline constexpr int8_t BY_GOLD = 2;       // the spin's kind

inline const char* const CHEST_FULL = "Rương vòng quay đã đầy, hãy lấy vật phẩm ra trước";
inline const char* const BAG_FULL = "Hành trang đã đầy";

// The keeper's first menu names its wheel entry.
void nameEntries(int npcTemplate, const std::vector<int>& path, std::vector<std::string>& options);
// A confirmed entry of the keeper's wheel menus; false when it is not one (the NPC's own menu
// goes on).
bool confirm(World& w, Player& p, int npcTemplate, int select);
// 6 with kind 2: the open chest into the bag.
void takeAll(World& w, Player& p);

}  // namespace wheel
}  // namespace kvo::server
