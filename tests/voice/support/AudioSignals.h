#pragma once
// Test signals and measurements for voice audio: tones, noise, RMS and the level of one
// frequency (Goertzel), in the 48 kHz mono float format of voice.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "voice/audio/AudioFormat.h"

namespace kvo::test {

inline std::vector<float> tone(double hz, double seconds, float amplitude = 0.3f,
                               int rate = audio::kSampleRate) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
  }
  return out;
}

// A test signal that passes speech processing as speech would: beeps of 0.4 s with 0.6 s
// pauses (a steady tone is what a noise suppressor learns to remove).
inline std::vector<float> beeps(double hz, double seconds, float amplitude = 0.3f) {
  auto out = tone(hz, seconds, amplitude);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i % audio::kSampleRate >= audio::kSampleRate * 2 / 5) out[i] = 0.0f;
  }
  return out;
}

// True for samples inside a beep of beeps().
inline bool inBeep(size_t sample) { return sample % audio::kSampleRate < audio::kSampleRate * 2 / 5; }

inline std::vector<float> noise(double seconds, float amplitude, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  std::vector<float> out(static_cast<size_t>(seconds * audio::kSampleRate));
  for (float& s : out) s = dist(rng);
  return out;
}

inline double rms(const float* samples, size_t count) {
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / count);
}
inline double rms(const std::vector<float>& s) { return rms(s.data(), s.size()); }

// Amplitude of the `hz` component (a full-scale sine of that frequency reads 1.0).
inline double levelAt(const float* samples, size_t count, double hz,
                      int rate = audio::kSampleRate) {
  if (count == 0) return 0.0;
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double s0 = samples[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / count;
}
inline double levelAt(const std::vector<float>& s, double hz) {
  return levelAt(s.data(), s.size(), hz);
}

inline audio::Frame frameAt(const std::vector<float>& signal, size_t index) {
  audio::Frame f{};
  for (size_t i = 0; i < f.size(); ++i) {
    const size_t at = index * f.size() + i;
    f[i] = at < signal.size() ? signal[at] : 0.0f;
  }
  return f;
}

inline double dB(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace kvo::test
