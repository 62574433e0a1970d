#pragma once
// The placeholder sounds, made from tones and noise: the game's short effects (packaged by
// the asset generator) and the map music tracks (sent by the local server's resource
// download, named by formats::musicTrackOf). Every build makes the same bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvo::formats {

using SoundFile = std::pair<std::string, std::vector<uint8_t>>;

// Every effect the client plays, by its file name without ".wav": 16-bit mono WAV.
std::vector<SoundFile> effectSounds();

// Every map music track, by its track name: a short looping tune as 8-bit mono WAV at a low
// rate, so the whole set travels in one small download.
std::vector<SoundFile> musicTracks();

}  // namespace kvo::formats
