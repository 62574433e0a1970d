// Automatic star crystallizing headless against the local server: a new character travels to
// the island, chooses a shirt of its bag and the stars it wants, and the crystallizing sells
// its gold bars while the gold is short, then has the smith crystallize the shirt until it
// carries those stars, and stops.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "world/Item.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

constexpr int16_t SHIRT = 0, BAR = 457;
constexpr int TARGET = 3;

class CrystalPlay : public PlayFixture {
 protected:
  std::shared_ptr<Item> inBag(Main& m, int16_t templateId) {
    for (const auto& item : m.world().myChar->arrItemBag)
      if (item && item->template_ && item->template_->id == templateId) return item;
    return nullptr;
  }
  int starsOf(const Item& item) {
    for (const auto& o : item.itemOption)
      if (o.optionTemplate && o.optionTemplate->id == Item::OPT_MAXSTARSLOT) return o.param;
    return 0;
  }
  nlohmann::json automation() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0]["automation"];
  }
};

TEST_F(CrystalPlay, TheShirtGetsItsStarsAtTheSmithWithTheGoldOfItsBars) {
  serverConfig.startingItems = {{SHIRT, 1}, {BAR, 13}};
  serverConfig.crystalChancePercent = 100;
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Thợ Săn Sao");
  ASSERT_EQ(m.tileMap().mapID, 21);
  paceMs = 20;  // game time keeps with real time, as the server's does

  m.autoXmap().StartRunToMapId(ModFunc::MAP_PHALE);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID == ModFunc::MAP_PHALE && !m.autoXmap().IsXmapRunning && !m.world().isLoadingMap; },
                       90000))
      << "stopped on map " << m.tileMap().mapID << ", last line: " << m.mapState().info1.last();
  ASSERT_TRUE(m.mapState().findNPCInMap(ModFunc::NPC_PHALE)) << "the smith stands on the island";

  // The bag's command on the shirt, and the stars typed into its prompt.
  const auto shirt = inBag(m, SHIRT);
  ASSERT_TRUE(shirt);
  m.panel().show("bag");
  std::vector<PanelCommand> commands;
  m.panel().itemCommands().appendFor(shirt, commands);
  const auto command = std::find_if(commands.begin(), commands.end(), [](const PanelCommand& c) { return c.caption == "Tự động đập sao"; });
  ASSERT_NE(command, commands.end());
  command->run();
  EXPECT_FALSE(m.panel().isShown());
  ASSERT_TRUE(m.gameScr().chatField.isShow());
  EXPECT_EQ(m.gameScr().chatField.title(), ModFunc::PROMPT_PHALE);
  engine->inject(RawInput::typed(std::to_string(TARGET)));
  frames(1);
  press(SDLK_RETURN);
  EXPECT_EQ(m.modFunc().maxPhale, TARGET);
  EXPECT_EQ(automation()["itemPhale"]["name"], "Áo vải Mây");

  ASSERT_EQ(m.modFunc().settingRows(2).at(0).caption, "Tự Động Pha Lê Hóa");
  m.modFunc().selectSetting(2, 0);
  ASSERT_TRUE(runUntil([&] { return m.world().myChar->xu >= ModFunc::GOLD_SELL_UP_TO; }, 30000))
      << "gold " << m.world().myChar->xu << ", last line: " << m.mapState().info1.last();
  ASSERT_TRUE(runUntil([&] { return automation()["currPhale"] == 1; }, 30000)) << m.mapState().info1.last();
  EXPECT_EQ(automation()["maxPhale"], TARGET);
  ASSERT_TRUE(runUntil([&] { return !m.modFunc().isAutoPhaLe; }, 30000)) << m.mapState().info1.last();

  EXPECT_EQ(m.mapState().info1.last(), "Đã đạt đến số sao yêu cầu");
  EXPECT_EQ(starsOf(*inBag(m, SHIRT)), TARGET);
  EXPECT_EQ(inBag(m, BAR)->quantity, 1) << "twelve bars bring the gold past the seller's mark";
  EXPECT_EQ(m.world().myChar->xu, 1000 + 12 * 5'000'000'000LL - 3'500'000'000LL) << "the three stars' prices";
  EXPECT_EQ(automation()["maxPhale"], -1);
  screenshot("crystal-done");
}

}  // namespace
}  // namespace kvo::test
