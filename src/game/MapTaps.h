#pragma once
// The object a tap on the map lands on: monsters, NPCs, ground items and players, searched in
// that order, each box (bottom centre at the object's position) widened by 30 pixels on every
// side. The first hit is the candidate (an NPC hit first is taken at once); a later hit
// replaces it only when strictly nearer (|dx| + |dy|).
#include <cstdint>
#include <optional>

#include "game/Fighting.h"

namespace kvo {

class MapState;
class Char;

std::optional<MapObject> findClickToItem(const MapState& map, const Char& me, int32_t x, int32_t y);

// A tapped object holds still for the tap: a character's own speeds drop to 0 (monsters, NPCs
// and ground items stand where the server puts them).
void stopMoving(const MapObject& o);

}  // namespace kvo
