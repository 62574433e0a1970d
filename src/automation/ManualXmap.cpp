/*
 * Moves the character to the left, centre or right exit of the current map when asked. LoadMap()
 * checks whether travel is allowed, lets FindWaypoint() choose the exit by place or by name, moves
 * there and asks for the map change where needed. Without a fitting exit it still moves to that
 * side of the map, standing on the ground GetYGround() finds. One range of maps has its own rules
 * and leaves the exits aside.
 */
#include "automation/ManualXmap.h"

#include "automation/XmapController.h"
#include "automation/XmapData.h"
#include "automation/XmapTravel.h"

namespace kvo {
namespace {

constexpr int EDGE = 60;
// Maps where manual travel does nothing, and the maps it teleports inside of.
constexpr int MAP_NO_MANUAL_FIRST = 45, MAP_NO_MANUAL_LAST = 47;
constexpr int MAP_KVD_FIRST = 85, MAP_KVD_LAST = 91;
constexpr int NPC_KVD_FIRST = 30, NPC_KVD_LAST = 36;
constexpr int NPC_KVD_ABOVE = 3;
// The ground search: rows of 24 pixels from 74 down to 770.
constexpr int GROUND_FIRST = 74, GROUND_STEP = 24, GROUND_LAST = 770, GROUND_ABOVE = 2;
constexpr int MAP_NO_CENTRE = 27;

bool IsKVDMap(int id) { return id >= MAP_KVD_FIRST && id <= MAP_KVD_LAST; }

// On maps 105 to 109 the centre exit is the one named like this map, -1 elsewhere.
int centreTargetOf(int map) {
  // The pairs are not symmetric: 106 and 107 both lead to 110, while 105 and 109 lead to each
  // other.
  switch (map) {
    case 106:
    case 107: return 110;
    case 109: return 105;
    case 105:
    case 108: return 109;
    default: return -1;
  }
}

// Exits that count as left (or right) on these maps, whatever their place.
int leftTargetOf(int map) {
  switch (map) {
    case 70: return 69;
    case 73: return 67;
    case 110: return 106;
    default: return -1;
  }
}
int rightTargetOf(int map) { return map == 70 ? 71 : -1; }

}  // namespace

void ManualXmap::LoadMap(int position) {
  const int64_t now = game_.currentTimeMillis();
  const int map = game_.currentMapId();
  // The throttle is only read here. It is set further down once a real move is made, so a refused
  // press costs no waiting time.
  if (now - lastTimeLoadMap < THROTTLE_MS || !game_.hasMyChar() || !game_.canNextMap() ||
      (map >= MAP_NO_MANUAL_FIRST && map <= MAP_NO_MANUAL_LAST))
    return;
  // Tested before any exit is looked up, since these maps use the focused NPC and the map's edges
  // instead.
  if (IsKVDMap(map)) {
    lastTimeLoadMap = now;
    TeleportInKVDMap(position);
    return;
  }
  const auto index = FindWaypoint(position);
  const int width = game_.mapWidth();
  if (!index) {
    // A map 1000 wide gives x = 60, 500 or 940. lastTimeLoadMap stays as it was, so another press
    // works at once.
    const int x = position == LEFT ? EDGE : position == CENTER ? width / 2 : width - EDGE;
    game_.moveTo(x, GetYGround(x));
    return;
  }
  const std::vector<TravelExit> exits = game_.exits();
  const TravelExit& wp = exits[*index];
  lastTimeLoadMap = now;
  game_.moveTo(XmapController::GetPosWaypointX(wp, width), wp.maxY);
  // At a side exit of a map with several exits, the change is asked for only when the character
  // now stands in an entry point. The move must therefore come before this test.
  if (position == CENTER || exits.size() == 1 || game_.inEnterOfflinePoint() || game_.inEnterOnlinePoint())
    game_.requestChangeMap(wp.isOffline);
}

void ManualXmap::TeleportInKVDMap(int position) {
  if (position == RIGHT) {
    // Right goes to the focused NPC, a little above its feet; with no such NPC in focus nothing
    // moves.
    if (const auto npc = game_.focusNpcOfTemplates(NPC_KVD_FIRST, NPC_KVD_LAST))
      game_.moveTo(npc->x, npc->y - NPC_KVD_ABOVE);
    return;
  }
  // Only left and centre get here, so on these maps centre means the right edge.
  const int x = position == LEFT ? EDGE : game_.mapWidth() - EDGE;
  game_.moveTo(x, GetYGround(x));
}

bool ManualXmap::IsNamedLike(const TravelExit& wp, int idMap) const {
  // The id -1 from the target tables stands for no named exit and matches nothing.
  return idMap >= 0 && wp.text == data_.GetMapName(idMap, game_);
}

std::optional<size_t> ManualXmap::FindWaypoint(int position) const {
  const std::vector<TravelExit> exits = game_.exits();
  if (exits.empty()) return std::nullopt;
  // A lone exit serves all three positions, wherever it lies, even on the map that has no centre.
  if (exits.size() == 1) return 0;
  const int map = game_.currentMapId(), width = game_.mapWidth();
  if (position == CENTER && map == MAP_NO_CENTRE) return std::nullopt;
  const int centreTarget = centreTargetOf(map);
  for (size_t i = 0; i < exits.size(); ++i) {
    const TravelExit& wp = exits[i];
    bool fits = false;
    // Left accepts place or name. Right goes by the name alone when the map has one, and centre
    // likewise; otherwise centre takes an exit that touches neither edge strip.
    if (position == LEFT) fits = wp.maxX < EDGE || IsNamedLike(wp, leftTargetOf(map));
    else if (position == RIGHT) fits = rightTargetOf(map) >= 0 ? IsNamedLike(wp, rightTargetOf(map)) : wp.minX > width - EDGE;
    else if (centreTarget >= 0) fits = IsNamedLike(wp, centreTarget);
    else fits = wp.minX < width - EDGE && wp.maxX >= EDGE;
    // The first fitting exit wins, so the order of the exits decides between several.
    if (fits) return i;
  }
  return std::nullopt;
}

int ManualXmap::GetYGround(int x) const {
  // The rows are 74, 98, 122 and so on, and 770 is itself the last. Ground first met at 122 gives
  // 120, two pixels above it; with no ground at all the result is the plain 770.
  for (int y = GROUND_FIRST; y <= GROUND_LAST; y += GROUND_STEP)
    if (game_.isGround(x, y)) return y - GROUND_ABOVE;
  return GROUND_LAST;
}

}  // namespace kvo
