// Travel as a player uses it, headless against the local server: the destination menu takes a
// new character from its home map through five exits and an NPC's transport to the future
// city; with a capsule in the bag the journey takes the capsule; a destination without a
// route says so and stops; manual travel to the right exit changes the map.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "protocol/Controller.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PlayTravel : public PlayFixture {
 protected:
  // A new character on its home map; game time keeps with real time, as the server's does.
  Main& enter(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    EXPECT_EQ(m.tileMap().mapID, 21);
    passNewcomersQuest(m);  // routes may go through entrances too
    paceMs = 20;
    return m;
  }
  // Chooses the entry of the game screen's menu whose caption contains `part`.
  bool choose(Main& m, const std::string& part) {
    auto& menu = m.gameScr().menu;
    if (!menu) return false;
    for (auto& e : menu->entries)
      if (e.caption.find(part) != std::string::npos) {
        auto pick = e.choose;
        menu.reset();
        pick();
        return true;
      }
    return false;
  }
  nlohmann::json travelState() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0]["travel"];
  }
  bool arrivedAt(Main& m, int mapId) {
    return m.tileMap().mapID == mapId && !m.autoXmap().IsXmapRunning && !m.world().isLoadingMap;
  }
};

TEST_F(PlayTravel, TheDestinationMenuTakesANewCharacterThroughExitsAndAnNpcToTheFuture) {
  Main& m = enter("Lữ Khách Xa");
  m.modFunc().perform(ModFunc::A_TRAVEL_MENU);  // the hub menu's "Bản đồ"
  ASSERT_TRUE(choose(m, "Vùng Tương Lai"));
  frames(2);
  screenshot("travel-destinations");
  ASSERT_TRUE(choose(m, "[102]"));
  EXPECT_TRUE(m.autoXmap().IsXmapRunning);
  ASSERT_TRUE(runUntil([&] { return travelState()["route"].is_array(); }));
  EXPECT_EQ(travelState()["route"], nlohmann::json({21, 0, 1, 2, 3, 27, 102}));
  EXPECT_EQ(travelState()["destination"], 102);
  ASSERT_TRUE(runUntil([&] { return arrivedAt(m, 102); }, 90000))
      << "stopped on map " << m.tileMap().mapID << ", last line: " << m.mapState().info1.last();
  EXPECT_FALSE(travelState()["running"].get<bool>());
  screenshot("travel-arrived");
}

TEST_F(PlayTravel, ACapsuleInTheBagIsTheShorterWay) {
  serverConfig.startingItems = {{193, 1}};
  Main& m = enter("Lữ Khách Nhanh");
  m.autoXmap().StartRunToMapId(24);
  ASSERT_TRUE(runUntil([&] { return arrivedAt(m, 24); }, 60000)) << "stopped on map " << m.tileMap().mapID;
  EXPECT_EQ(m.autoXmap().IdMapCapsuleReturn, 21) << "the capsule was used at home";
  EXPECT_TRUE(m.controller().ui().panel.empty()) << "travel's own capsule list is not shown";
}

TEST_F(PlayTravel, NoRouteSaysSoAndManualTravelToTheRightChangesTheMap) {
  Main& m = enter("Lữ Khách Lạc");
  m.autoXmap().StartRunToMapId(150);
  ASSERT_TRUE(runUntil([&] { return !m.autoXmap().IsXmapRunning; }));
  EXPECT_EQ(m.mapState().info1.last(), XmapController::NO_ROUTE);
  EXPECT_EQ(m.tileMap().mapID, 21);

  press(SDLK_l);  // the hub's key of manual travel to the right
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID == 0 && !m.world().isLoadingMap; }));
}

}  // namespace
}  // namespace kvo::test
