// The controls as a player uses them, headless against the local server: on the keyboard the
// arrows run both ways and stop on release, up jumps, Tab focuses and Return fires; on a
// touch build (the stored touch layout) the stick runs both ways while a second finger taps
// the fire button, its lift stops the character, the target button focuses and the fire
// button fires. Each layout leaves a picture in build/screens.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdlib>

#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PlayControls : public PlayFixture {
 protected:
  Main& enter(const std::string& name, bool touch) {
    adjustSetup = [this, touch](ConnectionSetup&) { Main::storeTouchLayout(*engine, touch); };
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    EXPECT_TRUE(runUntil([&] { return m.mapState().vMob.size() > 0 && !m.world().isLoadingMap; }));
    frames(5);
    return m;
  }
  // Input reaches the canvas after a frame's steps: the next frame's step reads it.
  void key(RawInput::Kind kind, int32_t sdlKey) {
    engine->inject(RawInput::key(kind, sdlKey));
    frames(2);
  }
  // A finger at canvas units (the engine takes window pixels).
  void finger(RawInput::Kind kind, int64_t id, int x, int y) {
    const float zoom = static_cast<float>(v1().g().zoomLevel);
    engine->inject(RawInput::touch(kind, id, static_cast<float>(x) * zoom, static_cast<float>(y) * zoom));
    frames(2);
  }
  void tapFinger(int64_t id, int x, int y) {
    finger(RawInput::Kind::FingerDown, id, x, y);
    finger(RawInput::Kind::FingerUp, id, x, y);
  }
  // Runs `n` frames and tells whether the own character ran its whole way in direction dir.
  // A tap on the ground 60 canvas units to the side walks the character there (its walk stops
  // within a run step or two of the point).
  bool walksByTap(Main& m, bool finger) {
    const auto me = m.world().myChar;
    const GameScr& gs = m.gameScr();
    const int x = me->cx - gs.cmx + 60, y = me->cy - gs.cmy - 4;
    const int32_t target = me->cx + 60;
    if (finger) {
      tapFinger(1, x, y);
    } else {
      tapAt(m, x, y);
    }
    const bool arrived = runUntil([&] { return std::abs(me->cx - target) <= 20 && me->statusMe == Char::A_STAND; }, 5000);
    if (!arrived) ADD_FAILURE() << "from " << target - 60 << " to " << target << " at canvas " << x << "," << y << ": x " << me->cx << " state " << me->statusMe;
    return arrived;
  }
  bool ran(Main& m, int dir, int n) {
    const auto me = m.world().myChar;
    const int32_t from = me->cx;
    bool running = false;
    for (int i = 0; i < n; ++i) {
      frames(1);
      running = running || me->statusMe == Char::A_RUN;
    }
    return running && (me->cx - from) * dir > 0;
  }
};

TEST_F(PlayControls, TheKeyboardRunsJumpsFocusesAndFires) {
  Main& m = enter("Bàn Phím", false);
  ASSERT_TRUE(m.isPC);
  const auto me = m.world().myChar;
  key(RawInput::Kind::KeyDown, SDLK_RIGHT);
  EXPECT_TRUE(ran(m, 1, 20)) << "x " << me->cx;
  key(RawInput::Kind::KeyUp, SDLK_RIGHT);
  EXPECT_EQ(me->statusMe, Char::A_STAND) << "released, the run ended";
  key(RawInput::Kind::KeyDown, SDLK_LEFT);
  EXPECT_TRUE(ran(m, -1, 20)) << "x " << me->cx;
  key(RawInput::Kind::KeyUp, SDLK_LEFT);
  frames(2);
  key(RawInput::Kind::KeyDown, SDLK_UP);
  EXPECT_EQ(me->statusMe, Char::A_JUMP);
  key(RawInput::Kind::KeyUp, SDLK_UP);
  ASSERT_TRUE(runUntil([&] { return me->statusMe == Char::A_STAND; }));
  screenshot("controls_keyboard");

  key(RawInput::Kind::KeyDown, SDLK_TAB);
  key(RawInput::Kind::KeyUp, SDLK_TAB);
  ASSERT_TRUE(me->mobFocus.lock()) << "Tab focuses the nearest monster";
  key(RawInput::Kind::KeyDown, SDLK_RETURN);
  key(RawInput::Kind::KeyUp, SDLK_RETURN);
  EXPECT_TRUE(me->hasCurrentMovePoint || me->skillPaint) << "fire walks into reach or strikes";
}

TEST_F(PlayControls, AClickOnTheGroundWalksThere) {
  Main& m = enter("Đi Bộ", false);
  EXPECT_TRUE(walksByTap(m, false)) << "x " << m.world().myChar->cx;
}

TEST_F(PlayControls, TheTouchPadRunsFocusesAndFires) {
  Main& m = enter("Màn Chạm", true);
  ASSERT_FALSE(m.isPC);
  GameScr& gs = m.gameScr();
  ASSERT_EQ(gs.isAnalog, 1) << "the stick is on for a new touch player";
  ASSERT_TRUE(gs.gamePad);
  const auto me = m.world().myChar;
  const int32_t x0 = gs.gamePad->xC, y0 = gs.gamePad->yC;
  finger(RawInput::Kind::FingerDown, 1, x0, y0);
  for (int i = 0; i < 4; ++i) finger(RawInput::Kind::FingerMove, 1, x0 + 25, y0);
  EXPECT_TRUE(ran(m, 1, 20)) << "x " << me->cx;
  // The fire button tapped by a second finger while the stick stays held.
  tapFinger(2, gs.xF + 20, gs.yF + 20);
  EXPECT_TRUE(m.gameCanvas().keyHold[6]) << "the stick still holds right";
  for (int i = 0; i < 4; ++i) finger(RawInput::Kind::FingerMove, 1, x0 - 25, y0);
  EXPECT_TRUE(ran(m, -1, 20)) << "x " << me->cx;
  finger(RawInput::Kind::FingerUp, 1, x0 - 25, y0);
  frames(1);
  EXPECT_EQ(me->statusMe, Char::A_STAND) << "lifted, the run ended";
  screenshot("controls_touch");

  tapFinger(1, gs.xTG + 17, gs.yTG + 17);
  ASSERT_TRUE(me->mobFocus.lock()) << "the target button focuses the nearest monster";
  tapFinger(1, gs.xF + 20, gs.yF + 20);
  EXPECT_TRUE(me->hasCurrentMovePoint || me->skillPaint) << "fire walks into reach or strikes";
}

TEST_F(PlayControls, ATapOnTheGroundWalksThereOnATouchBuild) {
  Main& m = enter("Chạm Đất", true);
  EXPECT_TRUE(walksByTap(m, true)) << "x " << m.world().myChar->cx;
}

}  // namespace
}  // namespace kvo::test
