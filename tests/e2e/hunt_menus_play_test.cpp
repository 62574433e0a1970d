// The hunting's item menus and what it draws, headless against the local server: bulk buying
// of potions from the village healer's special shop runs until the bag is full and the
// server's alert stops it; on a boss's map, the boss list, the line to the boss and the
// hunting overlay are drawn (a screenshot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <variant>
#include <nlohmann/json.hpp>
#include <string>

#include "automation/AutoXmap.h"
#include "automation/HuntAids.h"
#include "automation/HuntOverlay.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "automation/ShowBoss.h"
#include "e2e/support/PlayFixture.h"
#include "platform/DrawCommand.h"
#include "shell/GameCanvas.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "shell/panel/Panel.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

constexpr int VILLAGE = 0, HEALER = 3, BOSS_MAP = 2;

class HuntMenusPlayTest : public PlayFixture {
 protected:
  bool arrivedAt(Main& m, int mapId) {
    return m.tileMap().mapID == mapId && !m.autoXmap().IsXmapRunning && !m.world().isLoadingMap;
  }
  nlohmann::json autoItemsState() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0]["hub"]["autoItems"];
  }
  int bagItems(Main& m) {
    const auto& bag = m.world().myCharz()->arrItemBag;
    return static_cast<int>(std::count_if(bag.begin(), bag.end(), [](const auto& i) { return i != nullptr; }));
  }
};

TEST_F(HuntMenusPlayTest, BulkBuyingOfPotionsStopsWhenTheBagIsFull) {
  paceMs = 20;  // the alert comes back before the next purchase is due, as with a real server
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Mua Sỉ");
  m.autoXmap().StartRunToMapId(VILLAGE);
  ASSERT_TRUE(runUntil([&] { return arrivedAt(m, VILLAGE); }, 60000)) << "on map " << m.tileMap().mapID;

  const ServerUi& ui = m.controller().ui();
  m.service().openMenu(HEALER);
  ASSERT_TRUE(runUntil([&] { return ui.menuOpen; })) << "the healer's menu";
  const auto& captions = ui.menu.captions;
  const auto special = std::find(captions.begin(), captions.end(), "Đổi đồ đặc biệt");
  ASSERT_NE(special, captions.end());
  m.service().confirmMenu(HEALER, static_cast<int8_t>(special - captions.begin()));
  Panel& panel = m.panel();
  ASSERT_TRUE(runUntil([&] { return panel.isShown() && panel.currentTab().id() == "shop"; })) << "the shop panel";

  auto commands = panel.currentTab().commands(0);
  const auto bulk = std::find_if(commands.begin(), commands.end(), [](const PanelCommand& c) { return c.caption == "Mua 20 lần"; });
  ASSERT_NE(bulk, commands.end()) << "the big potion is priced in a special currency";
  bulk->run();
  ASSERT_TRUE(m.modFunc().isAutoBuying);
  ASSERT_TRUE(runUntil([&] { return !m.modFunc().isAutoBuying; }, 60000)) << "the buying never stopped";

  const auto buying = autoItemsState()["buying"];
  EXPECT_FALSE(buying["on"].get<bool>());
  EXPECT_EQ(buying["wanted"], 20);
  const int sent = buying["sent"];
  EXPECT_GE(sent, 18) << "seventeen slots were free, the eighteenth purchase was refused";
  EXPECT_LT(sent, 20) << "the full bag stopped it early";
  EXPECT_EQ(bagItems(m), 20) << "the bag is full";
  EXPECT_TRUE(runUntil([&] { return m.mapState().info1.last() == "Đã mua xong 20 Bình hồi máu lớn"; }))
      << m.mapState().info1.last();
  screenshot("bulk-buying");
}

TEST_F(HuntMenusPlayTest, TheBossListTheLineToTheBossAndTheHuntingOverlayAreDrawn) {
  // The announcement goes to the players in play when the boss comes: late enough for the
  // new player to be in.
  serverConfig.bossFirstMs = 6000;
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Săn Boss");
  ModFunc& hub = m.modFunc();
  ASSERT_TRUE(runUntil([&] { return !hub.bossNotices.bossNotif().empty(); }, 30000)) << "no boss notice";
  m.autoXmap().StartRunToMapId(BOSS_MAP);
  ASSERT_TRUE(runUntil([&] { return arrivedAt(m, BOSS_MAP); }, 60000)) << "on map " << m.tileMap().mapID;
  const auto& chars = m.mapState().vCharInMap;
  ASSERT_TRUE(runUntil([&] { return std::any_of(chars.begin(), chars.end(), [](const auto& c) { return c && isMarkedBoss(*c); }); },
                       30000))
      << "no boss in zone " << m.tileMap().zoneID;
  hub.perform(ModFunc::A_BOSS_LINE);
  ASSERT_TRUE(hub.lineToBoss);
  ASSERT_TRUE(runUntil([&] { return m.mapState().vMob.size() >= 1; }));
  m.pickMob().TypeMobsTanSat = {m.mapState().vMob.elementAt(0)->templateId};
  chat(m, "ts");
  ASSERT_TRUE(m.pickMob().tanSat);
  ASSERT_TRUE(runUntil([&] { return m.world().myCharz()->mobFocus.lock() != nullptr; })) << "no target chosen";
  // The boss walks up to an intruder: give it a moment to come into view for the picture.
  const auto self = m.world().myCharz();
  runUntil([&] {
    return std::any_of(chars.begin(), chars.end(), [&](const auto& c) {
      return c && isMarkedBoss(*c) && std::abs(c->cx - self->cx) < m.gameCanvas().w / 2 - 20;
    });
  }, 8000);
  frames(2);
  EXPECT_TRUE(drawn(m, BossNotices::TITLE));
  // The list starts under the top-right buttons: the panel's and the voice icons' captions.
  int buttonsBottom = 0, listTop = 1 << 20;
  for (const DrawCommand& cmd : m.g().commands()) {
    const auto* s = std::get_if<DrawString>(&cmd);
    if (!s) continue;
    if (s->text == "Hành" || s->text == "trang" || s->text == "VOICE OFF") buttonsBottom = std::max(buttonsBottom, s->y + s->size);
    if (s->text == BossNotices::TITLE) listTop = std::min(listTop, s->y);
  }
  EXPECT_GT(buttonsBottom, 0) << "the buttons were drawn";
  EXPECT_GE(listTop, buttonsBottom) << "the boss list runs into the buttons";
  EXPECT_TRUE(drawn(m, HuntOverlay::TITLE));
  const std::string listed = "Tàn sát: " + m.world().arrMobTemplate.at(static_cast<size_t>(m.pickMob().TypeMobsTanSat[0])).name;
  EXPECT_TRUE(drawn(m, listed)) << listed;
  screenshot("hunting-overlay");
}

}  // namespace
}  // namespace kvo::test
