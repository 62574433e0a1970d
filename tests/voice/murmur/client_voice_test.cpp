// The whole client with voice: the in-process game server runs its own murmurd, and a new
// player who reaches the first map is in that zone's voice room by itself, with its own
// microphone state in the member table, as the state dump shows; the HUD over the game screen
// and the settings panel, kept as pictures in the build tree.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "e2e/support/PlayFixture.h"
#include "game/FeatureRegistry.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/ServerListScreen.h"
#include "shell/VoiceClient.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class ClientVoice : public PlayFixture {
 protected:
  nlohmann::json voiceState() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0]["voice"];
  }
  // In its zone's room, with the own microphone state relayed back.
  void enterAndJoin(const std::string& name) {
    serverConfig.localVoiceServer = true;
    startServer();
    ASSERT_FALSE(server.voiceServer().empty()) << "murmurd did not start (./dev.sh installs mumble-server)";
    startClient();
    reachServerScreen(v1(), "TCP");
    pressServerButton(v1(), ServerListScreen::CHOI);
    createAndEnter(v1(), name);
    ASSERT_TRUE(runUntil([&] {
      const auto voice = voiceState();
      return voice["room"] != "" && !voice["members"].empty() && voice["members"][0]["mic"] != 0;
    })) << voiceState().dump(1);
  }
  void press(RawInput::Kind kind, int x, int y) {
    const int zoom = app->frontZoomLevel();
    engine->inject(RawInput::pointer(kind, static_cast<float>(x * zoom), static_cast<float>(y * zoom)));
  }
  void tap(int x, int y) {
    press(RawInput::Kind::PointerDown, x, y);
    frames(1);
    press(RawInput::Kind::PointerUp, x, y);
    frames(2);
  }
  void key(int32_t sdlKey) {
    engine->inject(RawInput::key(RawInput::Kind::KeyDown, sdlKey));
    engine->inject(RawInput::key(RawInput::Kind::KeyUp, sdlKey));
    frames(2);
  }
  // Pictures drawn centred: the two HUD icons and the mark beside each muted member's name.
  size_t centredPictures() {
    frames(1);
    size_t n = 0;
    for (const DrawCommand& c : v1().g().commands()) {
      const auto* image = std::get_if<DrawImage>(&c);
      n += image && image->anchor == (Anchor::HCENTER | Anchor::VCENTER);
    }
    return n;
  }
  void keepPicture(const char* name) {
    const char* buildDir = std::getenv("KVO_BUILD_DIR");
    EXPECT_TRUE(engine->saveScreenshot(std::filesystem::path(buildDir ? buildDir : ".") / name));
  }
};

TEST_F(ClientVoice, ANewPlayerIsInItsZonesRoomByItself) {
  serverConfig.localVoiceServer = true;
  startServer();
  ASSERT_FALSE(server.voiceServer().empty()) << "murmurd did not start (./dev.sh installs mumble-server)";
  startClient();
  Main& m = enterAsNewPlayer("Người Hay Nói");
  const int map = m.tileMap().mapID;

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

TEST_F(ClientVoice, TheHudMarksTheMutedOwnNameAndTheSettingsPanelOpensOverIt) {
  enterAndJoin("Người Bật Mic");
  ASSERT_TRUE(v1().tileMap().isOfflineMap()) << "a new player starts at home";
  VoiceClient* voice = app->voiceClient();
  ASSERT_NE(voice, nullptr);
  VoiceUI& ui = voice->chat().ui();
  keepPicture("voice-hud.png");
  const size_t muted = centredPictures();

  tap(ui.hudX() + 17, ui.hudY() + 17);
  EXPECT_FALSE(ui.micActive) << "icon taps do nothing on an offline map (the map takes them)";
  auto me = v1().world().myChar;
  ASSERT_TRUE(runUntil([&] { return !me->hasCurrentMovePoint && me->statusMe == Char::A_STAND; }));
  ui.toggleMic();  // as the icon does on other maps
  ASSERT_TRUE(runUntil([&] { return voiceState()["members"][0]["mic"] == 2; })) << voiceState().dump(1);
  EXPECT_EQ(centredPictures(), muted - 1) << "the mark beside the own name went with MIC_ACTIVE";
  EXPECT_TRUE(voiceState()["micActive"].get<bool>());

  key(SDLK_v);
  ASSERT_TRUE(runUntil([&] { return ui.rows().size() > 4; }));  // the device lists arrived
  frames(2);
  const auto voiceNow = voiceState();
  EXPECT_TRUE(voiceNow["settingsOpen"].get<bool>());
  EXPECT_TRUE(voiceNow["speakerOn"].get<bool>());
  EXPECT_NE(voiceNow["input"]["id"], "") << "a microphone was picked by itself";
  EXPECT_EQ(voiceNow["output"]["id"], "") << "outputs are only chosen by the player";
  keepPicture("voice-settings.png");
  const int xBefore = me->cx;
  tap(5, 200);  // outside the panel: it closes, the map does not take the tap
  EXPECT_FALSE(ui.menuOpen);
  frames(20);
  EXPECT_FALSE(me->hasCurrentMovePoint);
  EXPECT_EQ(me->cx, xBefore);

  // The game menu's row opens it too.
  const auto rows = v1().features().menuRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [](const MenuRow& r) { return r.caption == "Talk - Cấu hình mic"; });
  ASSERT_NE(row, rows.end());
  row->choose();
  EXPECT_TRUE(ui.menuOpen);
}

}  // namespace
}  // namespace kvo::test
