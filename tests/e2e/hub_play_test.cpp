// The automation hub as a player meets it, headless against the local server: "r" opens the
// chat field, "k 1" changes zone, "s 5" the engine's time scale, "ak" the automatic attack,
// and the switches the settings tab stores survive a restart of the client.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>

#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "shell/GameCanvas.h"
#include "shell/Menu.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "world/MapState.h"
#include "world/TileMap.h"

namespace kvo::test {
namespace {

class HubPlay : public PlayFixture {};

TEST_F(HubPlay, ChatCommandsChangeZoneSpeedAndSwitchesThatSurviveARestart) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Gõ Lệnh");
  ASSERT_TRUE(runUntil([&] { return inGame(m); }));
  EXPECT_EQ(engine->timeScale(), 2.0f) << "the hub starts the game at its speed";
  ASSERT_EQ(m.tileMap().zoneID, 0);

  chat(m, "k 1");
  ASSERT_TRUE(runUntil([&] { return m.tileMap().zoneID == 1 && inGame(m); })) << "zone " << m.tileMap().zoneID;

  chat(m, "s 5");
  EXPECT_EQ(engine->timeScale(), 5.0f);
  // Said on the information line; the hub's pick-up of an item of the zone may say more after.
  const auto& said = m.mapState().info1.lines;
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const InfoMe::Line& l) { return l.text == "Tốc độ game: 5"; }))
      << "last: " << m.mapState().info1.last();

  // The speed prompt of the "Khác" menu: an answer out of range changes nothing.
  for (const char* answer : {"150", "3"}) {
    m.modFunc().perform(ModFunc::A_SPEED_PROMPT);
    ASSERT_EQ(m.gameScr().chatField.title(), ModFunc::PROMPT_SPEED);
    engine->inject(RawInput::typed(answer));
    frames(1);
    press(SDLK_RETURN);
    EXPECT_EQ(m.gameScr().chatField.title(), ChatTextField::TITLE_CHAT) << "the field gets its title back";
  }
  EXPECT_EQ(engine->timeScale(), 3.0f);

  const bool attack = m.modFunc().autoAttack;
  chat(m, "ak");
  EXPECT_NE(m.modFunc().autoAttack, attack);

  // The main automation menu, the settings tab and the overlays, kept for a look.
  press(SDLK_x);
  ASSERT_TRUE(m.gameCanvas().popupMenu().isShown()) << "x opens the main automation menu";
  EXPECT_TRUE(drawn(m, "Luyện tập"));
  screenshot("hub_menu");
  m.gameCanvas().popupMenu().close();
  m.modFunc().showInfoMe = true;
  frames(2);
  EXPECT_TRUE(drawn(m, "Sư Phụ :")) << "the own stats overlay";
  screenshot("hub_overlays");
  m.panel().show("mod");
  frames(2);
  EXPECT_TRUE(drawn(m, "[x]   FPS Cao"));
  screenshot("hub_settings_tab");
  m.panel().hide();
  m.modFunc().showInfoMe = false;

  // Settings rows the hub stores: own revival and hidden players.
  ModFunc& hub = m.modFunc();
  for (const char* caption : {"Tự Động Hồi Sinh", "Ẩn Player"}) {
    for (int32_t page = 1; page <= ModFunc::SETTINGS_PAGES; ++page) {
      const auto rows = hub.settingRows(page);
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].caption == caption) hub.selectSetting(page, static_cast<int32_t>(i));
    }
  }
  ASSERT_TRUE(hub.autoWakeUp);
  ASSERT_TRUE(hub.AnPlayer);
  frames(5);  // the store writes on the steps

  stopClient();
  startClient();
  Main& again = v1();
  frames(2);
  EXPECT_TRUE(again.modFunc().autoWakeUp) << "read back at start-up";
  EXPECT_TRUE(again.modFunc().AnPlayer);
}

}  // namespace
}  // namespace kvo::test
