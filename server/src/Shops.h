#pragma once
// NPC shops (the "shops" of assets/gamedata.json): an NPC's first menu level offers each of
// its shops after the fighting mode; choosing one opens the shop panel (-44), and while it is
// open the player buys from it (6, ShopRoutes.cpp).
#include <vector>

#include "Player.h"

namespace kvo::server {

class World;

namespace shops {

// The shops an NPC template offers, as indexes into the game content's shop list, in order.
std::vector<int> of(const World& w, int npcTemplate);
// The shop panel of that shop, which stays open for buying until another menu opens or the
// player leaves the map.
void open(World& w, Player& p, int shop);

}  // namespace shops
}  // namespace kvo::server
