// Map music from the local server: a new player's client downloads the tracks on the server
// screen, the home map's track is asked for once in the world, an exit into a map of another
// kind changes it, and a stored track that does not decode is logged once and skipped while
// the others still play. SDL's dummy driver gives the mixer a device that really decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "e2e/support/PlayFixture.h"
#include "game/Actions.h"
#include "protocol/GameData.h"
#include "shell/ServerListScreen.h"
#include "shell/SoundMn.h"
#include "storage/Rms.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"
#include "world/formats/MapMusic.h"
#include "world/formats/SoundSynth.h"

namespace kvo::test {
namespace {

using formats::WorldData;

class MusicPlay : public PlayFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    voiceEnabled = false;  // the dummy driver has one output device: the game's sound takes it
    PlayFixture::SetUp();
  }
  void TearDown() override {
    PlayFixture::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }

  static std::string trackOf(int mapId) {
    const WorldData& world = WorldData::builtin();
    return std::string(formats::musicTrackOf(world.mapKind(mapId), world.map(mapId)->planet));
  }
  static int mapNamed(const std::string& name) {
    const auto& names = WorldData::builtin().names();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  }

  // Through the first exit of the map whose target's track is wanted; returns the new map.
  int throughExitTo(Main& m, const std::function<bool(const std::string&)>& wanted) {
    const int from = m.tileMap().mapID;
    for (size_t i = 0; i < m.tileMap().vGo.size(); ++i) {
      std::shared_ptr<Waypoint> exit = m.tileMap().vGo.elementAt(static_cast<int>(i));
      if (!exit->popup || exit->popup->says.empty()) continue;
      const int target = mapNamed(exit->popup->says.front());
      if (!WorldData::builtin().map(target) || !wanted(trackOf(target))) continue;
      auto me = m.world().myChar;
      me->cx = (exit->minX + exit->maxX) / 2;
      me->cy = exit->maxY;
      m.actions().useExit(exit, Waypoint::ACTION_GO);
      EXPECT_TRUE(runUntil([&] { return m.tileMap().mapID != from && !m.world().isLoadingMap; }));
      return m.tileMap().mapID;
    }
    ADD_FAILURE() << "no such exit from map " << from;
    return from;
  }

  size_t loggedCount(const std::string& part) {
    std::lock_guard lock(logMutex);
    return static_cast<size_t>(std::count_if(logLines.begin(), logLines.end(),
                                             [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

TEST_F(MusicPlay, TheMapsTrackIsAskedForAfterLoginAndChangesWithTheMap) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  ASSERT_TRUE(runUntil([&] { return m.rms().loadRMSString("ResVersion").has_value(); })) << "no download";
  const auto tracks = formats::musicTracks();
  EXPECT_EQ(m.rms().loadRMSInt("musicSize"), static_cast<int>(tracks.size()));
  for (const auto& [name, bytes] : tracks) {
    const auto stored = m.rms().loadRMS(std::string(GameData::MUSIC_RECORD_PREFIX) + name);
    ASSERT_TRUE(stored) << name;
    EXPECT_EQ(std::vector<uint8_t>(stored->begin(), stored->end()), bytes) << name << " arrived whole";
  }

  pressServerButton(m, ServerListScreen::CHOI);
  const int home = createAndEnter(m, "Người Nghe");
  ASSERT_TRUE(runUntil([&] { return !m.sound().musicTrack().empty(); }));
  EXPECT_EQ(m.sound().musicTrack(), trackOf(home));
  EXPECT_TRUE(m.sound().musicPlaying()) << "the downloaded track decodes";

  // Into the village, as calm as home: the track starts again after the map load's stop.
  const std::string homeTrack = trackOf(home);
  throughExitTo(m, [&](const std::string& t) { return t == homeTrack; });
  EXPECT_EQ(m.sound().musicTrack(), homeTrack);
  EXPECT_TRUE(m.sound().musicPlaying());
  // Out into the fields.
  throughExitTo(m, [&](const std::string& t) { return t != homeTrack; });
  EXPECT_NE(m.sound().musicTrack(), homeTrack);
  EXPECT_EQ(m.sound().musicTrack(), trackOf(m.tileMap().mapID));
  EXPECT_TRUE(m.sound().musicPlaying());
}

TEST_F(MusicPlay, ATrackThatDoesNotDecodeIsLoggedOnceAndSkipped) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  ASSERT_TRUE(runUntil([&] { return m.rms().loadRMSString("ResVersion").has_value(); })) << "no download";
  pressServerButton(m, ServerListScreen::CHOI);
  const int home = createAndEnter(m, "Người Lạ Tai");
  const std::string homeTrack = trackOf(home);
  const std::string record = std::string(GameData::MUSIC_RECORD_PREFIX) + homeTrack;
  ASSERT_TRUE(m.rms().saveRMS(record, ByteArray{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5}));

  // Out to a map of another track and back in, twice: the home track is tried once.
  for (int round = 0; round < 2; ++round) {
    throughExitTo(m, [&](const std::string& t) { return t == homeTrack; });
    EXPECT_EQ(m.sound().musicTrack(), homeTrack);
    EXPECT_FALSE(m.sound().musicPlaying());
    throughExitTo(m, [&](const std::string& t) { return t != homeTrack; });
    EXPECT_TRUE(m.sound().musicPlaying()) << "another track plays on";
  }
  EXPECT_EQ(loggedCount("[SOUND] music " + homeTrack), 1u);
}

}  // namespace
}  // namespace kvo::test
