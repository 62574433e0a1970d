// The game's sounds on a whole (headless) application: the effects the world asks for reach
// the game screen's sound, a burst of one effect plays once per gap, the mute key stores the
// sound option and the panel's sound tab sets the volumes; the panel's commands click; the
// map's track is asked for, silenced by the mute key and forgotten at a stop. What
// was asked for is checked, not the speaker (SDL's dummy driver has room for one device, and
// voice chat may hold it).
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/base/mSystem.h"
#include "protocol/GameData.h"
#include "shell/SoundMn.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "shell/support/ShellFixture.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/TileMap.h"
#include "world/WorldEvent.h"
#include "world/formats/MapMusic.h"
#include "world/formats/SoundSynth.h"

namespace kvo::test {
namespace {

class SoundTest : public ShellFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ShellFixture::SetUp();
    enterGameScreen();
  }
  void TearDown() override {
    ShellFixture::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
  void enterGameScreen() {
    start();
    runUntilUp();
    auto me = v1().world().myCharz();
    me->cx = 600;
    me->cy = 240;
    v1().gameScr().switchToMe();
    frames(2);
  }
  nlohmann::json sound() {
    nlohmann::json out;
    v1().sound().dumpState(out);
    return out["sound"];
  }
  void ask(int32_t worldSound) { v1().mapState().playSound(worldSound); }
};

TEST_F(SoundTest, TheWorldsSoundsPlayOnTheGameScreen) {
  ask(WorldEvent::SOUND_PICK_ITEM);
  ask(WorldEvent::SOUND_HIT);
  ask(WorldEvent::SOUND_LEVEL_UP);
  frames(2);
  EXPECT_EQ(sound()["recent"], nlohmann::json({"pick", "hit", "levelup"}));

  // A run asks at every step; it sounds once per gap: at 0, 150 and 300 ms of 350.
  const int64_t start = mSystem::currentTimeMillis();
  for (int i = 0; i < 200 && mSystem::currentTimeMillis() - start < 2 * SoundMn::REPEAT_GAP_MS + 50; ++i) {
    ask(WorldEvent::SOUND_RUN);
    frames(1);
  }
  const auto recent = sound()["recent"];
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "run"), 3) << sound().dump();
}

TEST_F(SoundTest, TheMuteKeyStoresTheOptionForTheNextStart) {
  EXPECT_TRUE(sound()["on"]) << "a new player hears the game";
  key(SDLK_o);
  EXPECT_FALSE(sound()["on"]);
  EXPECT_EQ(v1().rms().loadRMSInt(RecordNames::isPlaySound), 0);
  ask(WorldEvent::SOUND_JUMP);
  frames(2);
  EXPECT_EQ(sound()["recent"].back(), "jump") << "asked for, though nobody hears it";

  stop();
  enterGameScreen();
  EXPECT_FALSE(sound()["on"]) << "the option outlives the run";
  key(SDLK_o);
  EXPECT_TRUE(sound()["on"]);
  EXPECT_EQ(v1().rms().loadRMSInt(RecordNames::isPlaySound), 1);
}

TEST_F(SoundTest, ThePanelsSoundTabSetsTheVolumeAndItsKeysClick) {
  Panel& panel = v1().panel();
  panel.show("sound");
  key(SDLK_DOWN);  // the volume
  nlohmann::json state;
  panel.dumpState(state);
  ASSERT_EQ(state["panel"]["commands"], nlohmann::json({"Nhỏ hơn", "To hơn"}));
  const int before = v1().sound().effectVolume();
  key(SDLK_RETURN);
  key(SDLK_RIGHT);
  key(SDLK_RETURN);  // louder
  EXPECT_EQ(v1().sound().effectVolume(), std::min(before + 10, 100));
  const auto recent = sound()["recent"];
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.back(), "click") << "a command clicks";
  for (int i = 0; i < 12; ++i) v1().sound().setEffectVolume(v1().sound().effectVolume() - 10);
  EXPECT_EQ(sound()["effectVolume"], 0) << "never below silence";
}

TEST_F(SoundTest, TheMapsTrackIsAskedForAndTheMuteKeySilencesIt) {
  const std::string track = std::string(formats::musicTrackOf(
      formats::WorldData::builtin().mapKind(v1().tileMap().mapID), v1().tileMap().planetID));
  for (const auto& [name, bytes] : formats::musicTracks())
    v1().rms().saveRMS(std::string(GameData::MUSIC_RECORD_PREFIX) + name, ByteArray(bytes.begin(), bytes.end()));
  v1().sound().playMapMusic();
  EXPECT_EQ(sound()["music"], track);
  EXPECT_EQ(sound()["musicVolume"], SoundMn::DEFAULT_MUSIC_VOLUME);

  key(SDLK_o);
  EXPECT_FALSE(sound()["musicPlaying"]) << "off silences the music too";
  EXPECT_EQ(sound()["music"], track) << "and keeps it for when sound comes back";
  key(SDLK_o);
  EXPECT_EQ(sound()["music"], track);

  Panel& panel = v1().panel();
  panel.show("sound");
  key(SDLK_DOWN);
  key(SDLK_DOWN);  // the music's volume
  key(SDLK_RETURN);
  key(SDLK_RETURN);  // quieter
  EXPECT_EQ(sound()["musicVolume"], SoundMn::DEFAULT_MUSIC_VOLUME - 10);
  EXPECT_EQ(sound()["effectVolume"], SoundMn::DEFAULT_EFFECT_VOLUME) << "the effects keep theirs";

  v1().sound().stopAll();
  EXPECT_TRUE(sound()["music"].is_null()) << "no track until the next map";
}

}  // namespace
}  // namespace kvo::test
