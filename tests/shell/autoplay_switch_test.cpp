// The stock auto-play's switch on a whole variant: the game screen lets it act while current
// and a map entry ends the pause of a zone change, the game step runs it on every 20th tick
// while it is on, and the movement keys and a tap walk switch it off.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/AutoPlay.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"
#include "shell/support/TestScreens.h"

namespace kvo {
namespace {

using test::MapInfoSpec;

constexpr int W = 40, H = 16, GROUND_ROW = 10, MAP_ID = 5;
constexpr int32_t KEY_UP = -1, KEY_DOWN = -2, KEY_LEFT = -3, KEY_RIGHT = -4, KEY_TAB = -26;

class AutoPlaySwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    main().service().setSession(&sent);
    TileMap& tm = main().tileMap();
    tm.tileType = {{TileMap::T_TOP}};
    tm.tileIndex = {{{1}}};
    MobTemplate standing;
    standing.type = Mob::TYPE_DUNG;
    standing.name = "Khủng long";
    main().world().arrMobTemplate = {standing};
  }
  Main& main() { return *v.main; }
  MapState& map() { return main().mapState(); }
  GameScr& gs() { return main().gameScr(); }

  // Into a flat map with two monsters, the own character on the ground at x 200.
  void enter() {
    std::vector<uint8_t> grid{W, H};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) grid.push_back(y == GROUND_ROW ? 1 : 0);
    v.writeResource("mymap/" + std::to_string(MAP_ID), grid);
    MapInfoSpec info;
    info.mobs = {{0, 500, 240}, {0, 700, 240}};
    Message msg = test::mapEntry(MAP_ID, info);
    main().controller().onMessage(msg);
    ASSERT_EQ(main().gameCanvas().currentScreen, &gs());
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

TEST_F(AutoPlaySwitch, ItActsOnlyWhileTheGameScreenIsCurrentAndAMapEntryEndsTheZoneChangePause) {
  EXPECT_FALSE(map().canAutoPlay) << "nothing allows it before the game screen";
  map().isChangeZone = true;
  enter();
  EXPECT_TRUE(map().canAutoPlay);
  EXPECT_FALSE(map().isChangeZone) << "the map the zone change asked for has loaded";

  test::RecordingScreen other(main());
  other.switchToMe();
  EXPECT_FALSE(map().canAutoPlay) << "another screen took over";
  gs().switchToMe();
  EXPECT_TRUE(map().canAutoPlay);
}

TEST_F(AutoPlaySwitch, TheGameStepRunsItOnEveryTwentiethTickWhileItIsOn) {
  enter();
  const auto me = main().world().myCharz();
  const auto first = map().vMob.elementAt(0);
  GameCanvas& c = main().gameCanvas();
  map().isAutoPlay = true;
  const struct {
    int32_t tick;
    bool on, acts;
  } steps[] = {{AutoPlay::EVERY_STEPS - 1, true, false},
               {AutoPlay::EVERY_STEPS * 2, false, false},
               {AutoPlay::EVERY_STEPS * 3, true, true}};
  for (const auto& s : steps) {
    me->mobFocus.reset();
    map().isAutoPlay = s.on;
    c.gameTick = s.tick;
    gs().update();
    EXPECT_EQ(me->mobFocus.lock() == first, s.acts) << "tick " << s.tick << (s.on ? ", on" : ", off");
  }
  EXPECT_EQ(me->cx, first->x) << "the character was put on the monster";
}

TEST_F(AutoPlaySwitch, TheMovementKeysSwitchItOffInEveryStateOthersLeaveItOn) {
  enter();
  main().isPC = true;  // the arrows are a desktop's movement keys
  const auto me = main().world().myCharz();
  InputBinder& in = main().gameCanvas().input;
  const struct {
    int32_t key;
    bool stops;
  } keys[] = {{KEY_LEFT, true}, {KEY_RIGHT, true}, {KEY_UP, true}, {KEY_DOWN, false}, {KEY_TAB, false}};
  for (const int32_t state : {Char::A_STAND, Char::A_RUN, Char::A_JUMP, Char::A_FALL, Char::A_FLY, Char::A_ATTK}) {
    for (const auto& k : keys) {
      me->statusMe = state;
      me->cdir = 1;
      map().isAutoPlay = true;
      in.keyDown(k.key);
      gs().updateKey();
      in.keyUp(k.key);
      main().gameCanvas().clearKeyPressed();  // as the canvas does after the key pass
      // A jump's key pass takes the character back whatever the key.
      const bool stops = k.stops || state == Char::A_JUMP;
      EXPECT_EQ(map().isAutoPlay, !stops) << "key " << k.key << " in state " << state;
    }
  }
}

TEST_F(AutoPlaySwitch, ATapWalkSwitchesItOff) {
  enter();
  map().isAutoPlay = true;
  gs().checkClickMoveTo(400, GROUND_ROW * 24 - 30, 0);
  EXPECT_TRUE(main().world().myCharz()->hasCurrentMovePoint);
  EXPECT_FALSE(map().isAutoPlay);
}

}  // namespace
}  // namespace kvo
