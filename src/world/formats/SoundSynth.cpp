#include "world/formats/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "world/formats/MapMusic.h"

namespace kvo::formats {

namespace {

constexpr int RATE = 22050;

// Samples in -1..1 as a WAV file: RIFF, "fmt " (PCM, mono, 8 or 16 bits), "data".
std::vector<uint8_t> wav(const std::vector<float>& samples, uint32_t rate, uint16_t bits) {
  const uint16_t sampleBytes = bits / 8;
  std::vector<uint8_t> out;
  out.reserve(44 + samples.size() * sampleBytes);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  const auto dataBytes = static_cast<uint32_t>(samples.size() * sampleBytes);
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * sampleBytes);
  u16(sampleBytes);
  u16(bits);
  tag("data");
  u32(dataBytes);
  for (float s : samples) {
    const float v = std::clamp(s, -1.0f, 1.0f);
    if (bits == 8)
      out.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * 120.0f)));  // 8-bit WAV is unsigned
    else
      u16(static_cast<uint16_t>(static_cast<int16_t>(v * 32000.0f)));
  }
  return out;
}

// A tone gliding from `from` to `to` Hz over `seconds`, fading out, added to `out` (`rate`
// samples a second) at `start`.
void tone(std::vector<float>& out, int rate, double start, double seconds, double from, double to, float loud) {
  const auto first = static_cast<size_t>(start * rate), n = static_cast<size_t>(seconds * rate);
  if (out.size() < first + n) out.resize(first + n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    phase += 2 * std::numbers::pi * (from + (to - from) * t) / rate;
    const double fade = std::min(1.0, t * 40) * (1 - t);
    out[first + i] += static_cast<float>(std::sin(phase) * fade) * loud;
  }
}

// Noise (a fixed sequence, so every build makes the same files), fading out.
void noise(std::vector<float>& out, double seconds, float loud) {
  const auto n = static_cast<size_t>(seconds * RATE);
  if (out.size() < n) out.resize(n);
  uint32_t state = 12345;
  for (size_t i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    out[i] += white * loud * (1 - static_cast<float>(i) / static_cast<float>(n));
  }
}

// A tune: notes of one length, as semitones above the base (HOLD: no new note), and under
// them one bass note per four notes, an octave below the first of the four.
struct Tune {
  std::string_view name;
  double baseHz;
  double noteSeconds;
  std::vector<int> notes;
};

constexpr int MUSIC_RATE = 8000;
constexpr int HOLD = 100;

double pitch(double baseHz, int semitones) { return baseHz * std::pow(2.0, semitones / 12.0); }

std::vector<float> play(const Tune& tune) {
  std::vector<float> s;
  for (size_t i = 0; i < tune.notes.size(); ++i) {
    const double at = static_cast<double>(i) * tune.noteSeconds;
    const int note = tune.notes[i];
    if (note != HOLD) {
      const double hz = pitch(tune.baseHz, note);
      tone(s, MUSIC_RATE, at, tune.noteSeconds, hz, hz, 0.45f);
    }
    if (i % 4 == 0 && note != HOLD) {
      const double hz = pitch(tune.baseHz, note - 12);
      tone(s, MUSIC_RATE, at, tune.noteSeconds * 4, hz, hz, 0.3f);
    }
  }
  // Every track lasts its notes exactly, so a loop keeps the beat.
  s.resize(static_cast<size_t>(static_cast<double>(tune.notes.size()) * tune.noteSeconds * MUSIC_RATE));
  return s;
}

}  // namespace

std::vector<SoundFile> musicTracks() {
  const std::vector<Tune> tunes = {
      {TRACK_SAFE, 261.63, 0.5, {0, 4, 7, 4, 9, 7, 4, 2}},
      {TRACKS_BY_PLANET[0], 293.66, 0.25, {0, 4, 7, 9, 7, 4, 2, 4, 7, 9, 12, 9, 7, 4, 2, 0}},
      {TRACKS_BY_PLANET[1], 220.0, 0.25, {0, 3, 5, 7, 10, 7, 5, 3, 0, 3, 7, 10, 12, 10, 7, 5}},
      {TRACKS_BY_PLANET[2], 164.81, 0.5, {0, 7, 5, 3, 0, 3, 5, HOLD}},
      {TRACK_FIGHT, 220.0, 0.125, {0, 0, 12, 0, 10, 0, 7, 8, 0, 0, 12, 0, 10, 0, 7, 3,
                               5, 5, 17, 5, 15, 5, 12, 13, 0, 0, 12, 0, 10, 7, 8, 7}},
  };
  std::vector<SoundFile> out;
  for (const Tune& t : tunes) out.emplace_back(std::string(t.name), wav(play(t), MUSIC_RATE, 8));
  return out;
}

std::vector<SoundFile> effectSounds() {
  std::vector<SoundFile> out;
  auto add = [&](std::string name, auto make) {
    std::vector<float> s;
    make(s);
    out.emplace_back(std::move(name), wav(s, RATE, 16));
  };
  add("pick", [](auto& s) {
    tone(s, RATE, 0, 0.06, 880, 880, 0.5f);
    tone(s, RATE, 0.06, 0.08, 1320, 1320, 0.5f);
  });
  add("run", [](auto& s) { noise(s, 0.04, 0.25f); });
  add("jump", [](auto& s) { tone(s, RATE, 0, 0.12, 300, 700, 0.5f); });
  add("fall", [](auto& s) {
    tone(s, RATE, 0, 0.1, 160, 90, 0.7f);
    noise(s, 0.05, 0.2f);
  });
  add("hit", [](auto& s) {
    noise(s, 0.08, 0.5f);
    tone(s, RATE, 0, 0.08, 220, 140, 0.5f);
  });
  add("levelup", [](auto& s) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) tone(s, RATE, i * 0.1, 0.14, notes[i], notes[i], 0.4f);
  });
  add("click", [](auto& s) { tone(s, RATE, 0, 0.02, 2000, 1800, 0.4f); });
  return out;
}

}  // namespace kvo::formats
