// Mob picking and boss hunting as a player meets them, headless against the local server: with
// one monster kind listed, "ts" kills the monsters of that kind, leaves the others alone and
// picks up the drops; a boss notice leads to the boss; the go-back trip after a boss's kill.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/HuntAids.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "automation/ShowBoss.h"
#include "platform/base/mSystem.h"
#include "e2e/support/PlayFixture.h"
#include "game/Feature.h"
#include "platform/RawInput.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Menu.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class HuntPlayTest : public PlayFixture {};

TEST_F(HuntPlayTest, AMassacreOfOneKindKillsItLeavesTheOthersAndPicksUpTheDrops) {
  paceMs = 20;  // game time with real time: the server counts the cool-downs
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Thợ Săn");
  ASSERT_TRUE(runUntil([&] { return inGame(m) && m.mapState().vMob.size() >= 2; }));
  auto& mobs = m.mapState().vMob;
  const int32_t listed = mobs.elementAt(0)->templateId;
  std::vector<std::shared_ptr<Mob>> others;
  for (const auto& mob : mobs)
    if (mob->templateId != listed) others.push_back(mob);
  ASSERT_FALSE(others.empty());
  m.pickMob().TypeMobsTanSat = {listed};
  const int64_t goldBefore = m.world().myCharz()->xu;
  const int bagBefore = static_cast<int>(std::count_if(m.world().myCharz()->arrItemBag.begin(), m.world().myCharz()->arrItemBag.end(),
                                                       [](const auto& i) { return i != nullptr; }));

  chat(m, "ts");
  ASSERT_TRUE(m.pickMob().tanSat);
  const auto killedAll = [&] {
    return std::all_of(mobs.begin(), mobs.end(), [&](const std::shared_ptr<Mob>& mob) {
      return mob->templateId != listed || mob->status < Mob::MA_STANDWAIT;
    });
  };
  ASSERT_TRUE(runUntil(killedAll, 60000)) << "the listed kind still stands";
  for (const auto& mob : others) EXPECT_EQ(mob->hp, mob->maxHp) << "a monster of another kind was hit";
  const auto picked = [&] {
    const auto& me = *m.world().myCharz();
    const int bag = static_cast<int>(std::count_if(me.arrItemBag.begin(), me.arrItemBag.end(), [](const auto& i) { return i != nullptr; }));
    return me.xu > goldBefore || bag > bagBefore || m.mapState().hpPotion > 13;
  };
  EXPECT_TRUE(runUntil(picked, 30000)) << "no drop was picked up";
}

// Runs `onStep` in the feature's step, after the variant's own features.
class StepProbe final : public Feature {
 public:
  explicit StepProbe(std::function<void()> onStep) : onStep_(std::move(onStep)) {}
  std::string_view name() const override { return "StepProbe"; }
  void step() override { onStep_(); }

 private:
  std::function<void()> onStep_;
};

class HuntPlayBoss : public PlayFixture {
 protected:
  // A new character on its home map (21), past the newcomers' quest that keeps entrances shut.
  Main& enter(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    EXPECT_EQ(m.tileMap().mapID, 21);
    passNewcomersQuest(m);
    paceMs = 20;  // game time with real time, as the server's walking and bosses keep it
    return m;
  }
  nlohmann::json variantState() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0];
  }
  static bool onMap(Main& m, int mapId) {
    return m.tileMap().mapID == mapId && !m.world().isLoadingMap && !m.autoXmap().IsXmapRunning;
  }
  static std::shared_ptr<Char> bossOnMap(Main& m) {
    for (const auto& c : m.mapState().vCharInMap)
      if (c && isMarkedBoss(*c)) return c;
    return nullptr;
  }
};

// The server's boss announcement reaches the notice list with its map and is drawn; a tap on
// it offers travel there, and once there the boss focus finds the boss.
TEST_F(HuntPlayBoss, ATapOnABossNoticeTravelsToItsMapWhereTheFocusFindsTheBoss) {
  serverConfig.bossFirstMs = 3000;
  Main& m = enter("Người Nghe");
  const auto& notices = m.modFunc().bossNotices.bossNotif();
  ASSERT_TRUE(runUntil([&] { return !notices.empty(); }, 30000)) << "no boss notice";
  const auto& first = notices.front();
  EXPECT_EQ(first.nameBoss, "Mãng Xà Núi");
  EXPECT_EQ(first.mapID, 2) << first.mapName;
  ASSERT_TRUE(runUntil([&] { return drawn(m, BossNotices::TITLE); }));
  EXPECT_TRUE(drawn(m, first.line(mSystem::currentTimeMillis()))) << "the notice's line with its age";
  screenshot("boss-notices");

  GameCanvas& c = m.gameCanvas();
  tapAt(m, c.w - BossNotices::RIGHT_MARGIN - 4, BossNotices::TAP_TOP + 3);
  Menu& menu = c.popupMenu();
  ASSERT_TRUE(menu.isShown()) << "no travel offered";
  ASSERT_EQ(menu.menuItems.front()->caption, "Đi tới\nMAP 2");
  m.modFunc().perform(ModFunc::A_BOSS_FOCUS);
  menu.keyPress(-5);  // the confirm key on the entry in focus, the first
  EXPECT_FALSE(menu.isShown());
  ASSERT_TRUE(runUntil([&] { return onMap(m, 2); }, 60000)) << "stopped on map " << m.tileMap().mapID;
  ASSERT_TRUE(runUntil([&] { return bossOnMap(m) && m.world().myCharz()->charFocus.lock() == bossOnMap(m); }))
      << "the boss is not in focus, zone " << m.tileMap().zoneID;
  EXPECT_EQ(m.world().myCharz()->charFocus.lock()->cName, "Mãng Xà Núi");
  m.modFunc().perform(ModFunc::A_BOSS_LINE);
  screenshot("boss-line");
}

// Killed by a boss, the player switches the go-back on while dead: the character goes home
// and the trip brings it back to the map, zone and place where it fell.
TEST_F(HuntPlayBoss, KilledByABossTheGoBackTripReturnsToTheSpot) {
  serverConfig.bossFirstMs = 0;
  Main& m = enter("Kẻ Quay Về");
  m.autoXmap().StartRunToMapId(2);
  ASSERT_TRUE(runUntil([&] { return onMap(m, 2) && bossOnMap(m); }, 60000)) << "stopped on map " << m.tileMap().mapID;
  const auto boss = bossOnMap(m);
  m.modFunc().MoveTo(boss->cx - 40, boss->cy);
  Char& me = *m.world().myCharz();
  ASSERT_TRUE(runUntil([&] { return me.statusMe == Char::A_DEAD || me.cHP < 1; }, 60000)) << "the boss did not kill";
  const int zone = m.tileMap().zoneID, x = me.cx, y = me.cy;

  m.modFunc().perform(ModFunc::A_GO_BACK);
  const auto trip = [&] { return variantState()["hub"]["goBackTrip"]["stage"].get<std::string>(); };
  EXPECT_EQ(trip(), "wait");
  // The trip ends by starting the auto-play, which may jump to a monster later in the same
  // frame: the state is taken by a feature stepping after the hub's.
  auto ended = std::make_shared<nlohmann::json>();  // the probe outlives this body
  m.addFeature(std::make_unique<StepProbe>([this, ended] {
    if (!ended->is_null()) return;
    if (auto now = variantState(); now["hub"]["goBackTrip"]["stage"] == "idle") *ended = std::move(now);
  }));
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID == 21 && me.cHP > 0; })) << "not sent home";
  ASSERT_TRUE(runUntil([&] { return !ended->is_null(); }, 90000))
      << "the trip stopped at " << trip() << " on map " << m.tileMap().mapID;
  const nlohmann::json& state = *ended;
  EXPECT_EQ(state["hunting"]["goBack"], nlohmann::json({{"map", 2}, {"zone", zone}, {"x", x}, {"y", y}}));
  EXPECT_EQ(state["map"]["id"], 2);
  EXPECT_EQ(state["map"]["zone"], zone);
  EXPECT_EQ(state["me"]["x"], x);
  EXPECT_EQ(state["me"]["y"], y);
  EXPECT_TRUE(state["autoPlay"]["on"].get<bool>());
}

}  // namespace
}  // namespace kvo::test
