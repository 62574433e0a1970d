// The stock auto-play in play against the server the test started, headless: after one
// attack of the player's it fights the map's monsters by itself until none is left; the
// server takes its kills without input for automatic play and asks its question, which
// holds the attacks back, a wrong answer too, until the right one bursts the question's
// monster and the fight goes on. The test knows the answer: it makes
// the server's first question itself from the same seed.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "AntiBotQuestion.h"
#include "automation/PickMob.h"
#include "e2e/support/PlayFixture.h"
#include "shell/FightState.h"
#include "shell/GameCanvas.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo::test {
namespace {

constexpr uint64_t SEED = 4242;
constexpr int FIGHT_MS = 150000;  // bounds a hang only: the fights take a few thousand steps

class AutoPlayPlay : public PlayFixture {
 protected:
  // Into the first map as a new player who selects a skill, focuses the nearest monster and
  // fires once; nothing more of the player's from then on.
  Main& enterAndAttackOnce(const std::string& name) {
    startServer();
    startClient();
    // The stock auto-play's own pick-ups and potions are counted: the hunting's automatic
    // pick-up stays out of it.
    v1().pickMob().IsAutoPickItems = false;
    Main& m = enterAsNewPlayer(name);
    EXPECT_TRUE(runUntil([&] { return m.mapState().skillSlots.keySkill[6] != nullptr; })) << "the shortcuts came";
    // Game time keeps with real time: the server counts cool-downs and blows in its own.
    paceMs = 20;
    press(SDLK_7);
    press(SDLK_TAB);
    press(SDLK_RETURN);
    EXPECT_TRUE(m.mapState().isAutoPlay) << "the attack switched the auto-play on";
    return m;
  }
  // No monster of the map lost HP since `before` (a monster coming back only gains).
  static bool noneHit(Main& m, std::map<int, int64_t>& before) {
    bool none = true;
    for (const auto& mob : m.mapState().vMob) {
      auto [it, fresh] = before.emplace(mob->mobId, mob->hp);
      if (!fresh && mob->hp < it->second) none = false;
      it->second = mob->hp;
    }
    return none;
  }
};

TEST_F(AutoPlayPlay, AfterOneAttackItClearsTheMapByItself) {
  serverConfig.mobRespawnMs = 10 * 60000;  // the dead stay dead: the map can be cleared
  Main& m = enterAndAttackOnce("Người Tự Đánh");
  const auto allDead = [&] {
    nlohmann::json dump;
    fightState(m, dump);
    return !dump["mobs"].empty() && std::all_of(dump["mobs"].begin(), dump["mobs"].end(), [](const auto& mob) {
      return mob["hp"].template get<int64_t>() <= 0;
    });
  };
  ASSERT_TRUE(runUntil(allDead, FIGHT_MS)) << "monsters left";
  EXPECT_NE(m.world().myChar->statusMe, Char::A_DEAD);
}

TEST_F(AutoPlayPlay, TheServersQuestionHoldsItsAttacksBackUntilTheRightAnswer) {
  serverConfig.antiBotSeed = SEED;
  serverConfig.antiBotKills = 1;  // the auto-play's first kill looks automatic enough
  serverConfig.antiBotQuietMs = 0;
  Main& m = enterAndAttackOnce("Người Bị Hỏi");
  const Capcha& q = m.mapState().capcha;
  ASSERT_TRUE(runUntil([&] { return q.isOpen(); }, FIGHT_MS)) << "the auto-play's kill brought no question";
  const server::AntiBotQuestion expected = server::AntiBotQuestionMaker(SEED).next();

  // A blow under way when the question came still lands; then, for two seconds of game
  // time, the auto-play runs five times and no monster is hit.
  frames(50);
  screenshot("antibot_question");  // the picture above its monster and the touch keys
  std::map<int, int64_t> hp;
  noneHit(m, hp);
  bool held = true;
  for (int i = 0; i < 100; ++i) {
    frames(1);
    held = noneHit(m, hp) && held;
  }
  EXPECT_TRUE(held) << "a monster was hit while the question was open";

  std::string wrong = expected.answer;
  wrong[0] = wrong[0] == 'A' ? 'C' : 'A';
  type(m, wrong);
  const auto toldWrong = [&] {
    const auto& lines = m.mapState().info1.lines;
    return std::any_of(lines.begin(), lines.end(), [](const InfoMe::Line& l) { return l.text.rfind("Sai rồi", 0) == 0; });
  };
  ASSERT_TRUE(runUntil(toldWrong)) << "no word on the wrong answer";
  EXPECT_TRUE(q.isOpen());
  EXPECT_TRUE(noneHit(m, hp)) << "a wrong answer let the attacks go";

  std::string answer = expected.answer;
  std::transform(answer.begin(), answer.end(), answer.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  type(m, answer);
  ASSERT_TRUE(runUntil([&] { return !q.isOpen(); })) << "the right answer did not end the question";
  frames(2);
  EXPECT_FALSE(q.isShown()) << "the monster did not burst";
  EXPECT_TRUE(m.mapState().isAutoPlay);
  ASSERT_TRUE(runUntil([&] { return !noneHit(m, hp); }, FIGHT_MS)) << "the fight did not go on";
}

}  // namespace
}  // namespace kvo::test
