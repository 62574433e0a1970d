// The sounds handlers ask for: a hit on a monster or a character (not a miss), and a level
// reached by the power a message adds (the level rule client and server share).
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/support/HandlerHarness.h"
#include "world/WorldEvent.h"
#include "world/formats/FightRules.h"

namespace kvo::test::dispatch {
namespace {

// Counts the Sound events with this id in the map's event list. The count only reads the list, so
// events from earlier messages to the same harness are still included.
size_t soundsOf(Harness& v, int32_t id) {
  return static_cast<size_t>(std::count_if(v.map().events.begin(), v.map().events.end(), [&](const WorldEvent& e) {
    return e.kind == WorldEvent::Kind::Sound && e.id == id;
  }));
}

TEST(HandlerSound, HitsSoundAndMissesDoNot) {
  const struct Case {
    const char* what;
    std::function<void(Harness&)> send;
    size_t hits;
  } cases[] = {
      {"a monster hit", [](Harness& v) { v.dispatch(-9, v.payload().b(0).ls(900).ls(20).bo(false).b(-1)); }, 1},
      {"a monster missed", [](Harness& v) { v.dispatch(-9, v.payload().b(0).ls(1000).ls(0).bo(false).b(-1)); }, 0},
      {"a character hit", [](Harness& v) { v.dispatch(56, v.payload().i(7).ls(90).ls(10).bo(false).b(-1)); }, 1},
      {"a character missed", [](Harness& v) { v.dispatch(56, v.payload().i(7).ls(100).ls(0).bo(false).b(-1)); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case keeps one case's sounds out of the next count. Both targets are
    // there every time: monster 0, and character 7 with 100 HP, so the message with 90 and 10 is a
    // hit and the one with 100 and 0 is a miss.
    Harness v;
    v.addMob(0);
    v.addChar(7)->cHP = 100;
    c.send(v);
    EXPECT_EQ(soundsOf(v, WorldEvent::SOUND_HIT), c.hits);
  }
}

TEST(HandlerSound, ALevelReachedByPowerSoundsOnce) {
  Harness v;
  v.me()->cPower = 40;  // level 1; 50 reaches level 2
  v.dispatch(-3, v.payload().b(0).ls(9));
  EXPECT_EQ(soundsOf(v, WorldEvent::SOUND_LEVEL_UP), 0u) << "49: still level 1";
  // 49 + 1 = 50, the first power of level 2.
  v.dispatch(-3, v.payload().b(2).ls(1));
  EXPECT_EQ(soundsOf(v, WorldEvent::SOUND_LEVEL_UP), 1u) << "50: level 2";
  v.dispatch(-3, v.payload().b(1).ls(10000));
  // Still 1 and not 0, because the events of the earlier messages remain in the list; a second
  // level sound would make it 2.
  EXPECT_EQ(soundsOf(v, WorldEvent::SOUND_LEVEL_UP), 1u) << "potential alone is no power";
}

TEST(LevelOfPower, TheSquareRootOfFiftiesCappedAtTheTop) {
  const struct {
    int64_t power;
    int level;
  } cases[] = {{-5, 1}, {0, 1}, {49, 1}, {50, 2}, {199, 2}, {200, 3}, {50 * 48 * 48, 49},
               {50 * 49 * 49, 50}, {INT64_MAX, formats::MAX_LEVEL}};
  for (const auto& c : cases) EXPECT_EQ(formats::levelOfPower(c.power), c.level) << c.power;
}

}  // namespace
}  // namespace kvo::test::dispatch
