#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvo::tools {

namespace {

constexpr int RATE = 22050;

// Samples in -1..1 as a WAV file: RIFF, "fmt " (PCM, mono, 16 bits), "data".
std::vector<uint8_t> wav(const std::vector<float>& samples) {
  std::vector<uint8_t> out;
  out.reserve(44 + samples.size() * 2);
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
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(RATE);
  u32(RATE * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (float s : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32000.0f)));
  return out;
}

// A tone gliding from `from` to `to` Hz over `seconds`, fading out, added to `out` at `start`.
void tone(std::vector<float>& out, double start, double seconds, double from, double to, float loud) {
  const auto first = static_cast<size_t>(start * RATE), n = static_cast<size_t>(seconds * RATE);
  if (out.size() < first + n) out.resize(first + n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    phase += 2 * std::numbers::pi * (from + (to - from) * t) / RATE;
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

}  // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> effectSounds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  auto add = [&](std::string name, auto make) {
    std::vector<float> s;
    make(s);
    out.emplace_back(std::move(name), wav(s));
  };
  add("pick", [](auto& s) {
    tone(s, 0, 0.06, 880, 880, 0.5f);
    tone(s, 0.06, 0.08, 1320, 1320, 0.5f);
  });
  add("run", [](auto& s) { noise(s, 0.04, 0.25f); });
  add("jump", [](auto& s) { tone(s, 0, 0.12, 300, 700, 0.5f); });
  add("fall", [](auto& s) {
    tone(s, 0, 0.1, 160, 90, 0.7f);
    noise(s, 0.05, 0.2f);
  });
  add("hit", [](auto& s) {
    noise(s, 0.08, 0.5f);
    tone(s, 0, 0.08, 220, 140, 0.5f);
  });
  add("levelup", [](auto& s) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) tone(s, i * 0.1, 0.14, notes[i], notes[i], 0.4f);
  });
  add("click", [](auto& s) { tone(s, 0, 0.02, 2000, 1800, 0.4f); });
  return out;
}

}  // namespace kvo::tools
