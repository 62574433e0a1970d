#pragma once
// The placeholder sounds of the build, made from tones and noise: the game's short effects
// and a looping tune per map music, as 16-bit mono WAV files.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvo::tools {

// Every effect the client plays, by its file name without ".wav".
std::vector<std::pair<std::string, std::vector<uint8_t>>> effectSounds();
// A few seconds of tune, the notes following from `seed` (each map music its own).
std::vector<uint8_t> musicTune(uint32_t seed);

}  // namespace kvo::tools
