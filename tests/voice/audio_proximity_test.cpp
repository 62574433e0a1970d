// Gain from the distance between two characters.
#include <gtest/gtest.h>

#include <limits>

#include "voice/audio/ProximityGain.h"

namespace kvo::test {
namespace {

using audio::gainAtDistance;
using audio::gainWorthSending;
using audio::proximityGain;

TEST(ProximityGain, FollowsTheBandsOfDistance) {
  struct Case {
    float distance;
    float gain;
  };
  const Case cases[] = {
      {0, 1.0f},      {60, 1.0f},   {120, 1.0f},   // full volume close by
      {120.5f, 0.99942f}, {335, 0.75f}, {550, 0.5f},  // falling to half
      {725, 0.25f},   {899, 0.001428f}, {900, 0.0f},  // to nothing at the edge of hearing
      {900.5f, 0.0f}, {5000, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(gainAtDistance(c.distance), c.gain, 1e-4f);
  }
}

TEST(ProximityGain, MeasuresTheDistanceOnBothAxes) {
  struct Case {
    int ox, oy, x, y;
    float gain;
  };
  const Case cases[] = {
      {100, 100, 220, 100, 1.0f},  // 120 apart sideways
      {100, 100, 100, -20, 1.0f},  // 120 apart upwards
      {0, 0, 201, 268, 0.75f},     // 335 on the diagonal
      {0, 0, -540, -720, 0.0f},    // 900
      {0, 0, 435, 580, 0.25f},     // 725
      // Far apart must not wrap around into a small distance.
      {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 0, 0.0f},
      {-70000, -70000, 70000, 70000, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_NEAR(proximityGain(c.ox, c.oy, c.x, c.y), c.gain, 1e-4f);
  }
}

TEST(ProximityGain, SmallChangesAreNotWorthSending) {
  EXPECT_FALSE(gainWorthSending(0.50f, 0.51f));
  EXPECT_FALSE(gainWorthSending(0.50f, 0.49f));
  EXPECT_TRUE(gainWorthSending(0.50f, 0.53f));
  EXPECT_TRUE(gainWorthSending(0.50f, 0.47f));
  EXPECT_TRUE(gainWorthSending(1.0f, 0.0f));
}

}  // namespace
}  // namespace kvo::test
