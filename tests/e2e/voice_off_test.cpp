// A server without voice: the client's automatic join is denied as "voice off", the player
// reads why on the notice line, and the client stops asking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/support/PlayFixture.h"
#include "world/MapState.h"

namespace kvo::test {
namespace {

class VoiceOff : public PlayFixture {};

TEST_F(VoiceOff, TheDenialIsShownAndAutoJoinStops) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Im Lặng");
  const auto notices = [&] {
    int n = 0;
    for (const auto& line : m.mapState().info1.lines) n += line.text == "Máy chủ chưa bật thoại";
    return n;
  };
  ASSERT_TRUE(runUntil([&] { return notices() > 0; })) << "no voice notice";
  frames(1000);  // 20 s of game time: no second attempt after a "voice off"
  EXPECT_EQ(notices(), 1);
  nlohmann::json state;
  app->dumpState(state);
  EXPECT_EQ(state["variants"][0]["voice"]["room"], "");
}

}  // namespace
}  // namespace kvo::test
