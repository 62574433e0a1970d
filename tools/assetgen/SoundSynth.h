#pragma once
// The placeholder sounds of the build, made from tones and noise: the game's short effects as
// 16-bit mono WAV files.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvo::tools {

// Every effect the client plays, by its file name without ".wav".
std::vector<std::pair<std::string, std::vector<uint8_t>>> effectSounds();

}  // namespace kvo::tools
