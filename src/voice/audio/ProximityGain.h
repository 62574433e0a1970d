#pragma once
// How loud another character is heard from the distance between the two: full volume close
// by, falling to half at mid range and to nothing at the edge of hearing.
#include <cstdint>

namespace kvo::audio {

inline constexpr float kFullVolumeDistance = 120.0f;
inline constexpr float kHalfVolumeDistance = 550.0f;
inline constexpr float kHearingDistance = 900.0f;
// A new gain is worth sending once it moved this far from the one sent.
inline constexpr float kGainResendStep = 0.02f;

// Gain 0 to 1 for two map positions (pixels). Each bound belongs to the nearer band.
float proximityGain(int32_t ownX, int32_t ownY, int32_t otherX, int32_t otherY);
float gainAtDistance(float distance);
// Whether `next` differs enough from `sent` to send again.
bool gainWorthSending(float sent, float next);

}  // namespace kvo::audio
