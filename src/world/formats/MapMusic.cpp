/*
 * Picks the tune by map kind; the planet matters only for ordinary maps.
 */
#include "world/formats/MapMusic.h"

namespace kvo::formats {

std::string_view musicTrackOf(MapKind kind, int planet) {
  switch (kind) {
    case MapKind::Safe:
      return TRACK_SAFE;
    case MapKind::Duel:
    case MapKind::FreeForAll:
    case MapKind::Boss:
      return TRACK_FIGHT;
    case MapKind::Ordinary:
      break;
  }
  const int n = static_cast<int>(TRACKS_BY_PLANET.size());
  // Adding n keeps negative planets in range: -1 gives index 2.
  return TRACKS_BY_PLANET[static_cast<size_t>(((planet % n) + n) % n)];
}

}  // namespace kvo::formats
