// The whole client with voice: the in-process game server runs its own murmurd, and a new
// player who reaches the first map is in that zone's voice room by itself, with its own
// microphone state in the member table, as the state dump shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/support/PlayFixture.h"
#include "shell/ServerListScreen.h"
#include "world/TileMap.h"

namespace kvo::test {
namespace {

class ClientVoice : public PlayFixture {};

TEST_F(ClientVoice, ANewPlayerIsInItsZonesRoomByItself) {
  serverConfig.localVoiceServer = true;
  startServer();
  ASSERT_FALSE(server.voiceServer().empty()) << "murmurd did not start (./dev.sh installs mumble-server)";
  startClient();
  Main& m = v1();
  reachServerScreen(m, "TCP");
  pressServerButton(m, ServerListScreen::CHOI);
  const int map = createAndEnter(m, "Người Hay Nói");

  nlohmann::json voice;
  const bool joined = runUntil([&] {
    nlohmann::json state;
    app->dumpState(state);
    voice = state["variants"][0]["voice"];
    // The member list comes with the grant; the own microphone state follows the join.
    return voice["room"] != "" && !voice["members"].empty() && voice["members"][0]["mic"] != 0;
  });
  ASSERT_TRUE(joined) << voice.dump(1);
  EXPECT_TRUE(voice["signedIn"].get<bool>());
  EXPECT_EQ(voice["productUserId"].get<std::string>().size(), 32u);
  EXPECT_EQ(voice["room"], "kvo-m" + std::to_string(map) + "-z" + std::to_string(m.tileMap().zoneID));
  EXPECT_FALSE(voice["joining"].get<bool>());
  ASSERT_EQ(voice["members"].size(), 1u);
  EXPECT_EQ(voice["members"][0]["productUserId"], voice["productUserId"]);
  EXPECT_EQ(voice["members"][0]["mic"], 1) << "the microphone starts off: MIC_MUTED";
}

}  // namespace
}  // namespace kvo::test
