// Mob picking as a player meets it, headless against the local server: with one monster kind
// listed, "ts" kills the monsters of that kind, leaves the others alone and picks up the drops.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "automation/ShowBoss.h"
#include "platform/base/mSystem.h"
#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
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

// The server's boss announcement reaches the notice list with its map, and the list is drawn
// with its title and the notice's age.
TEST_F(HuntPlayTest, ABossAnnouncementIsListedWithItsMapAndDrawn) {
  serverConfig.bossFirstMs = 3000;
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Nghe");
  const auto& notices = m.modFunc().bossNotices.bossNotif();
  ASSERT_TRUE(runUntil([&] { return !notices.empty(); }, 30000)) << "no boss notice";
  const auto& first = notices.front();
  EXPECT_EQ(first.nameBoss, "Mãng Xà Núi");
  EXPECT_EQ(first.mapID, 2) << first.mapName;
  ASSERT_TRUE(runUntil([&] { return drawn(m, BossNotices::TITLE); }));
  EXPECT_TRUE(drawn(m, first.line(mSystem::currentTimeMillis()))) << "the notice's line with its age";
  const char* dir = std::getenv("KVO_BUILD_DIR");
  EXPECT_TRUE(engine->saveScreenshot(std::filesystem::path(dir ? dir : ".") / "boss-notices.png"));
}

}  // namespace
}  // namespace kvo::test
