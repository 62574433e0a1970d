/*
 * Maps the distance between two map positions to a gain along two straight ramps, and compares
 * gains to limit how often a change is sent.
 */
#include "voice/audio/ProximityGain.h"

#include <algorithm>
#include <cmath>

namespace kvo::audio {

float gainAtDistance(float d) {
  if (d <= kFullVolumeDistance) return 1.0f;
  if (d <= kHalfVolumeDistance) {
    // At 335 the fraction is 215 / 430 = 0.5, giving 0.75.
    return 1.0f - 0.5f * std::min(1.0f, (d - kFullVolumeDistance) /
                                            (kHalfVolumeDistance - kFullVolumeDistance));
  }
  if (d <= kHearingDistance) {
    // Starts at the 0.5 where the band above ends, so the gain doesn't jump; at 725 it is 0.25.
    return 0.5f - 0.5f * std::min(1.0f, (d - kHalfVolumeDistance) /
                                            (kHearingDistance - kHalfVolumeDistance));
  }
  return 0.0f;
}

float proximityGain(int32_t ownX, int32_t ownY, int32_t otherX, int32_t otherY) {
  // In floating point: positions far apart must not wrap around into a small distance.
  const double dx = static_cast<double>(ownX) - otherX;
  const double dy = static_cast<double>(ownY) - otherY;
  return gainAtDistance(static_cast<float>(std::sqrt(dx * dx + dy * dy)));
}

bool gainWorthSending(float sent, float next) { return std::fabs(next - sent) >= kGainResendStep; }

}  // namespace kvo::audio
