#pragma once
// Capsules, the bag items that take a character to a place it picks from a list.
#include <cstdint>

namespace kvo::server {

class World;
struct Player;

namespace capsule {

inline constexpr int16_t NORMAL = 193, SPECIAL = 194;

bool isCapsule(int16_t templateId);
// Sends the capsule's destination list (-91) and keeps it for the pick that answers it.
void offer(World& w, Player& p, int16_t templateId);

}  // namespace capsule
}  // namespace kvo::server
