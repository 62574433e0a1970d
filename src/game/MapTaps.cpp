/*
 * Reduces monsters, NPCs, ground items and players to one common Box, so that a single hit test
 * and a single distance rule serve the four lists. The search changes nothing on the map;
 * stopMoving is the separate step that does.
 */
#include "game/MapTaps.h"

#include <cstdlib>

#include "world/Char.h"
#include "world/ItemMap.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Npc.h"

namespace kvo {

namespace {

constexpr int32_t MARGIN = 30;
constexpr int32_t ITEM_SIZE = 24;

struct Box {
  int32_t x, y, w, h;
};

Box boxOf(const Mob& m) { return {m.x, m.y, m.w, m.h}; }
Box boxOf(const Char& c) { return {c.cx, c.cy, 2 * c.chw, 2 * c.chh}; }
Box boxOf(const ItemMap& i) { return {i.x, i.y, ITEM_SIZE, ITEM_SIZE}; }

bool hits(const Box& b, int32_t x, int32_t y) {
  // Edges count as hits. For x 100, y 200, w 40, h 50 the box takes taps from 50 to 150 across and
  // 120 to 230 down.
  const int32_t left = b.x - b.w / 2 - MARGIN;
  return x >= left && x <= left + b.w + 2 * MARGIN && y >= b.y - b.h - MARGIN && y <= b.y + MARGIN;
}

}  // namespace

std::optional<MapObject> findClickToItem(const MapState& map, const Char& me, int32_t x, int32_t y) {
  std::optional<MapObject> found;
  int64_t nearest = 0;
  bool done = false;
  auto consider = [&](const auto& object, bool takeAtOnce) {
    if (done || !object) return;
    const Box b = boxOf(*object);
    if (!hits(b, x, y)) return;
    const int64_t distance = std::abs(x - b.x) + std::abs(y - b.y);
    if (!found) {
      found = MapObject{object};
      nearest = distance;
      // Set by the first hit only: an NPC hit after a monster still has to be strictly nearer.
      done = takeAtOnce;
    } else if (distance < nearest) {
      found = MapObject{object};
      nearest = distance;
    }
  };
  // The own mobMe is skipped.
  for (const auto& m : map.vMob)
    if (m && !(m->isMobMe && m == me.mobMe)) consider(m, false);
  for (const auto& n : map.vNpc)
    if (n && !n->isInvisiblez) consider(n, true);
  for (const auto& i : map.vItemMap) consider(i, false);
  for (const auto& c : map.vCharInMap)
    if (c && !c->isInvisiblez) consider(c, false);
  return found;
}

void stopMoving(const MapObject& o) {
  if (const auto* c = std::get_if<std::shared_ptr<Char>>(&o); c && *c) (*c)->cvx = (*c)->cvy = 0;
}

}  // namespace kvo
