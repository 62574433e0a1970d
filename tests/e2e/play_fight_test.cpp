// A fight as a player plays it, headless against the local server, with the keys a keyboard
// sends: a digit selects a skill, Tab focuses the nearest monster, Return fires (the character
// walks into reach by itself), the monster dies and drops, "q" picks the drop up, a monster
// hits back and "*" drinks a potion; another player in the zone sees the hits and the death.
// A player killed by a monster revives in place and at home.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "automation/PickMob.h"
#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "server/client/GameSteps.h"
#include "server/client/TestClient.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "wire/messages/Fight.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;

class PlayFight : public PlayFixture {
 protected:
  // Into the first map as a new player, with another player of the zone watching.
  Main& enterWatched(const std::string& name) {
    startServer();
    startClient();
    // The fight's own pick-up key is what these tests press: the hunting's automatic pick-up
    // stays out of it.
    v1().pickMob().IsAutoPickItems = false;
    Main& m = enterAsNewPlayer(name);
    watcher = std::make_unique<TestClient>(Wire::Tcp, ports.tcp);
    loginAsGuest(*watcher);
    const Entered seen = kvo::test::createAndEnter(*watcher, "Người Xem", 0);
    EXPECT_EQ(seen.map.mapID, m.tileMap().mapID);
    EXPECT_TRUE(runUntil([&] { return m.mapState().findCharInMap(seen.charId) != nullptr; }));
    // The fight keeps game time with real time: the server counts cool-downs and blows in
    // its own time, and a client far ahead of it would only have its attacks refused.
    paceMs = 20;
    return m;
  }
  // Fires until the auto-play takes the fight over, then leaves it to the auto-play until the
  // character dies: the fire key is also the dead character's way back, and a press that a
  // death overtakes would revive at once. With `tab`, Tab whenever no monster is in focus.
  bool fightUntilDead(Main& m, bool tab) {
    const auto me = m.world().myChar;
    const auto dead = [&] { return me->statusMe == Char::A_DEAD; };
    int step = 0;
    return runUntil([&] {
      if (dead()) return true;
      const auto mob = me->mobFocus.lock();
      if (tab && (!mob || mob->isDeadState())) press(SDLK_TAB);
      if (!dead() && !m.mapState().isAutoPlay && ++step % 10 == 0) press(SDLK_RETURN);
      return dead();
    }, 45000);
  }
  // The game screen as it stands, kept in the build tree for a look.
  void saveScreenshot(Main& m, const char* name) {
    m.g().xoaDanhSachLenh();
    m.gameScr().paint(m.g());
    engine->present(m.g());
    if (const char* build = std::getenv("KVO_BUILD_DIR")) engine->saveScreenshot(std::filesystem::path(build) / name);
  }
  // Fires until `done`, a press every few steps (the skill cools down in between).
  bool fireUntil(const std::function<bool()>& done, int maxMs = 45000) {
    int step = 0;
    return runUntil([&] {
      if (done()) return true;
      if (++step % 10 == 0) press(SDLK_RETURN);
      return done();
    }, maxMs);
  }

  // Where the fight stands, for a failure's message.
  std::string fightState(Main& m) {
    const auto me = m.world().myChar;
    std::string s = "me x=" + std::to_string(me->cx) + " y=" + std::to_string(me->cy) + " hp=" + std::to_string(me->cHP) +
                    "/" + std::to_string(me->cHPFull) + " status=" + std::to_string(me->statusMe) +
                    " animating=" + std::to_string(me->skillPaint != nullptr) + " walking=" + std::to_string(me->hasCurrentMovePoint);
    if (auto mob = me->mobFocus.lock())
      s += "; mob x=" + std::to_string(mob->x) + " hp=" + std::to_string(mob->hp) + " status=" + std::to_string(mob->status);
    else if (auto c = me->charFocus.lock())
      s += "; player " + std::to_string(c->charID) + " in focus";
    else
      s += "; no monster in focus";
    for (const auto& mob : m.mapState().vMob)
      s += "\n  monster " + std::to_string(mob->mobId) + " x=" + std::to_string(mob->x) + " hp=" + std::to_string(mob->hp) +
           " status=" + std::to_string(mob->status);
    s += m.gameCanvas().currentDialog ? "; a dialog is open" : "";
    s += m.gameScr().menu ? "; a menu is open" : "";
    std::lock_guard<std::mutex> lock(logMutex);
    const size_t from = logLines.size() > 30 ? logLines.size() - 30 : 0;
    for (size_t i = from; i < logLines.size(); ++i) s += "\n  " + logLines[i];
    return s;
  }

  std::unique_ptr<TestClient> watcher;
};

TEST_F(PlayFight, ANewPlayerKillsAMonsterPicksUpItsDropAndDrinksAPotion) {
  Main& m = enterWatched("Thợ Săn Mây");
  MapState& map = m.mapState();
  const auto me = m.world().myChar;
  ASSERT_TRUE(runUntil([&] { return map.skillSlots.keySkill[6] != nullptr; })) << "the shortcuts came";

  press(SDLK_7);
  ASSERT_EQ(me->myskill, map.skillSlots.keySkill[6]) << "the digit 7 selects the skill of its slot";
  press(SDLK_TAB);
  std::shared_ptr<Mob> nearest;
  for (const auto& mob : map.vMob)
    if (!nearest || std::abs(mob->x - me->cx) < std::abs(nearest->x - me->cx)) nearest = mob;
  ASSERT_EQ(me->mobFocus.lock(), nearest) << "Tab focuses the nearest monster";
  const int32_t startX = me->cx;

  // A picture of the fight once a number rises while the next skill is under way, the map's
  // name gone and the monster half beaten.
  bool pictured = false;
  ASSERT_TRUE(fireUntil([&] {
    const bool wellUnderWay = nearest->hp < nearest->maxHp / 2 && m.gameScr().arrivalSteps == 0;
    if (!pictured && wellUnderWay && !m.gameScr().floaters.empty() && me->skillPaint) {
      saveScreenshot(m, "fight_screenshot.png");
      pictured = true;
    }
    return nearest->isDeadState();
  })) << "the monster still has " << nearest->hp << " HP";
  EXPECT_NE(me->cx, startX) << "the character walked into reach";
  const auto hit = decodeFrame<messages::MobHit>(watcher->waitFor(toClient::MOB_HIT), messages::LongWidth::Eight);
  EXPECT_GT(hit.damage, 0) << "the other player sees the hits";
  const auto death = decodeFrame<messages::MobDie>(watcher->waitFor(toClient::MOB_DIE), messages::LongWidth::Eight);
  ASSERT_EQ(death.drops.size(), 1u) << "and the death with its drop";
  ASSERT_TRUE(runUntil([&] { return map.findItemMap(death.drops[0].groundId) != nullptr; })) << "the drop is seen";

  // The attack switched the stock auto-play on; a step aside hands the keys back.
  EXPECT_TRUE(map.isAutoPlay) << "an attack on a monster switches the auto-play on";
  // A key pressed during an attack is dropped: held, the key goes down again and again.
  EXPECT_TRUE(runUntil([&] {
    engine->inject(RawInput::key(RawInput::Kind::KeyDown, SDLK_LEFT));
    return !map.isAutoPlay;
  })) << "a movement key switches it off";
  engine->inject(RawInput::key(RawInput::Kind::KeyUp, SDLK_LEFT));
  frames(1);

  // "q" picks the nearest item up: walking to it first when it lies too far.
  const auto bagBefore = me->arrItemBag;
  const int64_t goldBefore = me->xu;
  int presses = 0;
  ASSERT_TRUE(runUntil([&] {
    if (++presses % 10 == 0) press(SDLK_q);
    return map.findItemMap(death.drops[0].groundId) == nullptr;
  })) << "the drop was not picked up";
  ASSERT_TRUE(runUntil([&] {
    bool bagChanged = me->arrItemBag.size() != bagBefore.size();
    for (size_t i = 0; !bagChanged && i < bagBefore.size(); ++i)
      bagChanged = (me->arrItemBag[i] == nullptr) != (bagBefore[i] == nullptr) ||
                   (me->arrItemBag[i] && me->arrItemBag[i]->quantity != bagBefore[i]->quantity);
    return bagChanged || me->xu != goldBefore;
  })) << "the drop is in the bag (or the gold)";

  // The next monster fights back; a potion brings the HP up again.
  press(SDLK_TAB);
  ASSERT_TRUE(me->mobFocus.lock()) << "another monster in focus";
  ASSERT_TRUE(fireUntil([&] { return me->cHP < me->cHPFull; })) << "no monster hit back: " << fightState(m);
  EXPECT_EQ(decodeFrame<messages::MobAttack>(watcher->waitFor(toClient::MOB_ATTACK_CHAR), messages::LongWidth::Eight, true).charId,
            me->charID) << "the other player sees the blow";
  const int64_t hurt = me->cHP;
  press(SDLK_KP_MULTIPLY);
  ASSERT_TRUE(runUntil([&] { return me->cHP > hurt; })) << "the potion did nothing";
}

TEST_F(PlayFight, APlayerKilledByAMonsterRevivesInPlaceAndAtHome) {
  serverConfig.mobDamagePercent = 5000;  // one blow kills
  Main& m = enterWatched("Kẻ Liều Mạng");
  MapState& map = m.mapState();
  const auto me = m.world().myChar;
  ASSERT_TRUE(runUntil([&] { return map.skillSlots.keySkill[6] != nullptr; }));
  press(SDLK_7);
  press(SDLK_TAB);
  ASSERT_TRUE(me->mobFocus.lock()) << fightState(m);
  auto dead = [&] { return me->statusMe == Char::A_DEAD; };
  ASSERT_TRUE(fightUntilDead(m, false)) << "the monster did not kill: " << fightState(m);
  EXPECT_EQ(decodeFrame<messages::Death>(watcher->waitFor(toClient::CHAR_DIE), true).charId, me->charID)
      << "the other player sees the death";
  frames(2);
  ASSERT_TRUE(m.gameScr().center) << "the death offers a way back: " << fightState(m);

  press(SDLK_RETURN);  // in place, for a gem
  ASSERT_TRUE(runUntil([&] { return !dead() && me->cHP == me->cHPFull; })) << "not revived in place: " << fightState(m);
  EXPECT_EQ(decodeFrame<messages::Revival>(watcher->waitFor(toClient::CHAR_REVIVE)).charId, me->charID);

  // Death took the focus: Tab again, as a player would whenever no monster is in focus.
  ASSERT_TRUE(fightUntilDead(m, true)) << "the monster did not kill again: " << fightState(m);
  press(SDLK_F1);  // home
  ASSERT_TRUE(runUntil([&] { return !dead() && me->cHP == me->cHPFull && !m.world().isLoadingMap; })) << "not revived at home";
  EXPECT_EQ(m.tileMap().mapID, formats::WorldData::builtin().homeMap(0));
}

}  // namespace
}  // namespace kvo::test
