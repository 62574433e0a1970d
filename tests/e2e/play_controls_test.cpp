// The controls as a player uses them, headless against the local server: on the keyboard the
// arrows run both ways and stop on release, up jumps, Tab focuses and Return fires; on a
// touch build (the stored touch layout) the stick runs both ways while a second finger taps
// the fire button, its lift stops the character, the target button focuses and the fire
// button fires. With either, the character jumps onto the first floating ledge (up held
// climbs), flies from it across the gap to the second without coming down, and drinks a
// potion once a monster has hit it, as the state dump shows. A key held into another map, or
// through a window losing focus, leaves the character standing. Each layout leaves a picture
// in build/screens.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "e2e/support/PlayFixture.h"
#include "platform/RawInput.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "world/Item.h"
#include "world/ItemTemplate.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PlayControls : public PlayFixture {
 protected:
  Main& enter(const std::string& name, bool touch) {
    touch_ = touch;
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
  // ---- the ledges, the gap and the potion, the same with both layouts ----
  struct Ledge {
    int32_t left, right, top;  // map pixels: the standing tiles' outer edges and their top
    bool holds(int32_t x) const { return x >= left && x < right; }
    int32_t middle() const { return (left + right) / 2; }
  };
  // The runs of standing tiles above the ground, left to right.
  static std::vector<Ledge> ledgesOf(const TileMap& tm, int32_t groundY) {
    std::vector<Ledge> found;
    for (int32_t y = 0; y < groundY; y += tm.size) {
      for (int32_t x = 0; x < tm.pxw; x += tm.size) {
        if (!tm.tileTypeAt(x, y, TileMap::T_TOP)) continue;
        if (!found.empty() && found.back().top == y && found.back().right == x) {
          found.back().right = x + tm.size;
        } else {
          found.push_back({x, x + tm.size, y});
        }
      }
    }
    return found;
  }
  enum class Way { None, Left, Right, Up, UpRight };
  // The keyboard's arrows or the stick's finger held toward `way` (None lets go).
  void hold(Way way) {
    if (touch_) {
      holdStick(way);
      return;
    }
    std::set<int32_t> want;
    if (way == Way::Left) want = {SDLK_LEFT};
    if (way == Way::Right) want = {SDLK_RIGHT};
    if (way == Way::Up) want = {SDLK_UP};
    if (way == Way::UpRight) want = {SDLK_UP, SDLK_RIGHT};
    for (int32_t k : keysHeld_)
      if (!want.count(k)) engine->inject(RawInput::key(RawInput::Kind::KeyUp, k));
    for (int32_t k : want)
      if (!keysHeld_.count(k)) engine->inject(RawInput::key(RawInput::Kind::KeyDown, k));
    keysHeld_ = want;
    frames(2);
  }
  void holdStick(Way way) {
    const GamePad& pad = *v1().gameScr().gamePad;
    if (way == Way::None) {
      if (stickDown_) finger(RawInput::Kind::FingerUp, 1, pad.xM, pad.yM);
      stickDown_ = false;
      return;
    }
    if (!stickDown_) {
      finger(RawInput::Kind::FingerDown, 1, pad.xC, pad.yC);
      stickX_ = pad.xC;
      stickY_ = pad.yC;
      stickDown_ = true;
    }
    const int dx = way == Way::Left ? -25 : way == Way::Up ? 0 : way == Way::UpRight ? 18 : 25;
    const int dy = way == Way::Up ? -25 : way == Way::UpRight ? -18 : 0;
    // Moves in place fill the pointer's ring: the stick reads a finger once it is steady.
    for (int i = 0; i < 4; ++i) finger(RawInput::Kind::FingerMove, 1, stickX_ + dx, stickY_ + dy);
  }
  void fire() {
    if (touch_) {
      const GameScr& gs = v1().gameScr();
      tapFinger(2, gs.xF + 20, gs.yF + 20);
    } else {
      press(SDLK_RETURN);
    }
  }
  void drink() {
    if (touch_) {
      const GameScr& gs = v1().gameScr();
      tapFinger(2, gs.xHP + 10, gs.yHP + 10);
    } else {
      press(SDLK_KP_MULTIPLY);
    }
  }
  nlohmann::json dumpedMe() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0];
  }
  // What the bag holds, counted over the dump's items.
  static int64_t carried(const nlohmann::json& variant) {
    int64_t n = 0;
    for (const auto& item : variant["bag"]) n += item["quantity"].get<int64_t>();
    return n;
  }
  std::string where(Main& m) {
    const auto me = m.world().myChar;
    const auto mob = me->mobFocus.lock();
    return "x " + std::to_string(me->cx) + " y " + std::to_string(me->cy) + " action " + std::to_string(me->statusMe) +
           " mp " + std::to_string(me->cMP) + " walking " + std::to_string(me->hasCurrentMovePoint) + " skill " +
           std::to_string(me->myskill != nullptr) + " focus " + (mob ? std::to_string(mob->x) + "," + std::to_string(mob->y) : "none") +
           " hp " + std::to_string(me->cHP) + " map " + std::to_string(m.tileMap().mapID);
  }

  // Up onto the first ledge, across to the second through the air, then a fight and a potion.
  void ledgeGapAndPotion(Main& m) {
    const auto me = m.world().myChar;
    ASSERT_TRUE(runUntil([&] { return me->statusMe == Char::A_STAND; }));
    const int32_t groundY = me->cy;
    const auto ledges = ledgesOf(m.tileMap(), groundY);
    ASSERT_GE(ledges.size(), 2u) << "the map has two floating ledges";
    const Ledge first = ledges[0], second = ledges[1];
    ASSERT_GT(groundY - first.top, 55) << "higher than a jump without KI reaches";

    // Under the first ledge, then up: the held key climbs past its top.
    hold(me->cx < first.middle() ? Way::Right : Way::Left);
    ASSERT_TRUE(runUntil([&] { return std::abs(me->cx - first.middle()) < 16; })) << where(m);
    hold(Way::None);
    ASSERT_TRUE(runUntil([&] { return me->statusMe == Char::A_STAND; })) << where(m);
    hold(Way::Up);
    ASSERT_TRUE(runUntil([&] { return me->cy < first.top - 16; })) << "no climb: " << where(m);
    hold(Way::None);
    ASSERT_TRUE(runUntil([&] { return me->statusMe == Char::A_STAND; })) << where(m);
    nlohmann::json state = dumpedMe();
    EXPECT_EQ(state["me"]["action"], "stand");
    EXPECT_EQ(state["me"]["y"], first.top) << "on the ledge, not the ground";
    EXPECT_TRUE(first.holds(state["me"]["x"].get<int32_t>())) << state["me"];

    // Across the gap: a jump to the right that flies on while right is held.
    ASSERT_TRUE(first.right < second.left);
    hold(Way::UpRight);
    hold(Way::Right);
    bool flew = false;
    int32_t lowest = me->cy;
    ASSERT_TRUE(runUntil([&] {
      flew = flew || dumpedMe()["me"]["action"] == "fly";
      lowest = std::max(lowest, me->cy);
      return me->cx >= second.left + 24;
    })) << where(m);
    hold(Way::None);
    ASSERT_TRUE(runUntil([&] {
      lowest = std::max(lowest, me->cy);
      return me->statusMe == Char::A_STAND;
    })) << where(m);
    state = dumpedMe();
    EXPECT_TRUE(flew) << "the crossing was a flight";
    EXPECT_LE(lowest, second.top) << "it never came down into the gap";
    EXPECT_EQ(state["me"]["y"], second.top);
    EXPECT_TRUE(second.holds(state["me"]["x"].get<int32_t>())) << state["me"];
    screenshot(touch_ ? "controls_touch_ledge" : "controls_keyboard_ledge");

    // Down to the ground again, where a monster in focus hits back; a potion brings the HP up
    // and one fewer is left.
    // Off its edge and let go: a fall held sideways would glide on into a flight.
    hold(Way::Right);
    ASSERT_TRUE(runUntil([&] { return me->cy > second.top; })) << where(m);
    hold(Way::None);
    ASSERT_TRUE(runUntil([&] { return me->statusMe == Char::A_STAND; })) << where(m);
    ASSERT_EQ(me->cy, groundY) << where(m);
    if (touch_) {
      const GameScr& gs = m.gameScr();
      tapFinger(2, gs.xTG + 17, gs.yTG + 17);
    } else {
      press(SDLK_TAB);
    }
    ASSERT_TRUE(me->mobFocus.lock()) << where(m) << " keyTouch " << m.gameCanvas().keyTouch;
    int n = 0;
    ASSERT_TRUE(runUntil([&] {
      if (++n % 10 == 0) fire();
      return me->cHP < me->cHPFull && me->statusMe != Char::A_DEAD;
    }, 45000)) << "no monster hit back: " << where(m);
    // The attack switched the stock auto-play on, which fights, picks up and drinks by itself:
    // a step aside hands the controls back before the potion.
    ASSERT_TRUE(runUntil([&] {
      hold(Way::Left);
      hold(Way::None);
      return !dumpedMe()["autoPlay"]["on"].get<bool>();
    })) << where(m);
    state = dumpedMe();
    const int64_t hurt = state["me"]["hp"].get<int64_t>();
    ASSERT_LT(hurt, state["me"]["hpFull"].get<int64_t>());
    ASSERT_GT(m.mapState().hpPotion, 0) << "a new player carries potions";
    const int64_t before = carried(state);
    drink();
    ASSERT_TRUE(runUntil([&] { return dumpedMe()["me"]["hp"].get<int64_t>() > hurt; })) << "the potion did nothing";
    EXPECT_TRUE(runUntil([&] { return carried(dumpedMe()) == before - 1; })) << "one potion used up";
  }
  bool touch_ = false;
  std::set<int32_t> keysHeld_;
  bool stickDown_ = false;
  int32_t stickX_ = 0, stickY_ = 0;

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

TEST_F(PlayControls, TheKeyboardClimbsOntoALedgeFliesAcrossTheGapAndDrinks) {
  ledgeGapAndPotion(enter("Nhảy Cao", false));
}

TEST_F(PlayControls, TheTouchPadClimbsOntoALedgeFliesAcrossTheGapAndDrinks) {
  ledgeGapAndPotion(enter("Bay Xa", true));
}

TEST_F(PlayControls, AKeyHeldIntoAnotherMapOrThroughALostFocusLeavesTheCharacterStanding) {
  Main& m = enter("Giữ Phím", false);
  const auto me = m.world().myChar;
  const int map = m.tileMap().mapID;
  // Right held runs into the map's right-hand exit; the key comes up while the next map loads.
  key(RawInput::Kind::KeyDown, SDLK_RIGHT);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != map || m.world().isLoadingMap; })) << where(m);
  key(RawInput::Kind::KeyUp, SDLK_RIGHT);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != map && !m.world().isLoadingMap; })) << where(m);
  frames(10);
  const int32_t arrivedAt = me->cx;
  frames(10);
  nlohmann::json state = dumpedMe();
  EXPECT_EQ(state["me"]["action"], "stand") << state["me"];
  EXPECT_EQ(state["me"]["x"], arrivedAt) << "nothing runs on";
  EXPECT_TRUE(state["input"]["held"].empty()) << state["input"];
  // A window that loses focus with a key held lets go of it.
  key(RawInput::Kind::KeyDown, SDLK_LEFT);
  EXPECT_TRUE(ran(m, -1, 10)) << where(m);
  engine->inject(RawInput::of(RawInput::Kind::FocusLost));
  frames(3);
  const int32_t stoppedAt = me->cx;
  frames(10);
  state = dumpedMe();
  EXPECT_EQ(state["me"]["action"], "stand") << state["me"];
  EXPECT_EQ(state["me"]["x"], stoppedAt);
}

}  // namespace
}  // namespace kvo::test
