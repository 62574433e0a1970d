#pragma once
// Which music a map plays: the safe maps (homes, villages, stations) share a calm tune, the
// fighting grounds a fast one, and the other maps the tune of their planet. The local server
// sends every track this names; the client plays the one of the map it enters.
#include <array>
#include <string_view>

#include "world/formats/WorldData.h"

namespace kvo::formats {

inline constexpr std::string_view TRACK_SAFE = "yen";
inline constexpr std::string_view TRACK_FIGHT = "chien";
// The ordinary maps' tunes, by planet (the planet id modulo their count).
inline constexpr std::array<std::string_view, 3> TRACKS_BY_PLANET = {"may", "gio", "da"};

std::string_view musicTrackOf(MapKind kind, int planet);

}  // namespace kvo::formats
