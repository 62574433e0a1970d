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
#include "automation/FilterWindow.h"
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
#include "shell/game/GameScr.h"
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

  // The healer's menu, its special shop chosen as a tap on the entry does it.
  m.service().openMenu(HEALER);
  auto& menu = m.gameScr().menu;
  const auto special = [&]() -> const GameMenu::Entry* {
    if (!menu) return nullptr;
    for (const auto& e : menu->entries)
      if (e.caption == "Đổi đồ đặc biệt") return &e;
    return nullptr;
  };
  ASSERT_TRUE(runUntil([&] { return special() != nullptr; })) << "the healer's menu";
  const auto choose = special()->choose;
  menu.reset();
  choose();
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

  // The big potions go on the filter list from the bag, and the filter window's switch turns
  // the automatic filter on: the server takes them away one a run.
  m.gameCanvas().endDlg();  // the alert's OK
  ModFunc& hub = m.modFunc();
  hub.isFilterItem = true;
  panel.show("bag");
  const auto& bag = m.world().myCharz()->arrItemBag;
  const auto firstBig = std::find_if(bag.begin(), bag.end(), [](const auto& i) { return i && i->template_ && i->template_->id == 17; });
  ASSERT_NE(firstBig, bag.end());
  const int row = static_cast<int>(std::count_if(bag.begin(), firstBig, [](const auto& i) { return i != nullptr; }));
  commands = panel.currentTab().commands(row);
  const auto filter = std::find_if(commands.begin(), commands.end(), [](const PanelCommand& c) { return c.caption == "Thêm vào DS lọc"; });
  ASSERT_NE(filter, commands.end());
  filter->run();
  EXPECT_EQ(m.mapState().info1.last(), "Đã thêm Bình hồi máu lớn vào DS lọc đồ");
  panel.hide();
  hub.perform(ModFunc::A_FILTER_LIST);
  frames(2);
  screenshot("filter-window");
  const FilterWindow& w = hub.filterWindow;
  tapAt(m, w.panelX + w.panelW - 40, w.panelY + w.panelH + 12);  // "Auto: Tắt"
  ASSERT_TRUE(hub.isAutoFilterItem);
  EXPECT_TRUE(runUntil([&] { return bagItems(m) <= 18; }, 30000)) << "the filter threw nothing away";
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
