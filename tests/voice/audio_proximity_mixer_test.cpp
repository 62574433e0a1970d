// The proximity mixer over a room and a map: volumes only when they change enough, receiving
// switched once per crossing of the edge of hearing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "voice/VoiceMixer.h"

namespace kvo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the mixer against a scripted room and map and checks the exact calls it makes. One Scene
// plays all three roles the mixer is given: tests edit its members and positions, run updateGains
// and read the result with take, which also empties the list, so an expectation covers only the
// steps since the last take. The mixer remembers between updates which gains it sent and who is
// far, so the order of steps inside a test matters. The fixture starts the mixer as "me" before
// the test body runs.
struct Scene : VoiceMixer::Room, VoiceMixer::Map, VoiceMixer::ParticipantAudio {
  bool inRoom() const override { return joined; }
  bool isTesting() const override { return micTest; }
  std::vector<int32_t> memberCharIds() const override {
    std::vector<int32_t> ids;
    // The map is ordered, so ids come out ascending and the order of calls does not vary between
    // runs.
    for (const auto& [id, puid] : members) ids.push_back(id);
    return ids;
  }
  std::string puidOf(int32_t charId) const override {
    const auto it = members.find(charId);
    // An id that is not in the room gives the same empty string as a member who has no puid yet.
    return it == members.end() ? "" : it->second;
  }
  std::optional<MapPosition> ownPosition() const override { return positionOf(ownId); }
  std::optional<MapPosition> positionOf(int32_t charId) const override {
    const auto it = onMap.find(charId);
    if (it == onMap.end()) return std::nullopt;
    return it->second;
  }
  void setParticipantVolume(const std::string& puid, float volume) override {
    // PrintToString drops trailing zeros, so 50.0f reads as 50 in the expected strings and 12.5f
    // as 12.5.
    calls.push_back(puid + " volume " + testing::PrintToString(volume));
  }
  void setReceiveEnabled(const std::string& puid, bool enabled) override {
    calls.push_back(puid + (enabled ? " receive on" : " receive off"));
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  bool joined = true;
  bool micTest = false;
  int32_t ownId = 1;
  std::map<int32_t, std::string> members{{1, "me"}, {2, "b"}};
  std::map<int32_t, MapPosition> onMap{{1, {1000, 300}}, {2, {1000, 300}}};
  std::vector<std::string> calls;
};

class ProximityMixer : public ::testing::Test {
 protected:
  ProximityMixer() { mixer.start("me"); }
  // The own character stays at x 1000 and y does not change, so dx is the whole distance: 900 puts
  // the member at 1900.
  void place(int32_t id, int dx) { scene.onMap[id] = {1000 + dx, 300}; }
  // Must come before the mixer, which is built from references to it.
  Scene scene;
  VoiceMixer mixer{scene, scene, scene};
};

TEST_F(ProximityMixer, AMemberWithinHearingGetsOneVolumeCallAndNoReceiveCall) {
  place(2, 120);
  mixer.updateGains();
  // At 120 the gain is still 1.0, sent as 1.0 * 50. Receiving counts as on from the start, so it
  // needs no call.
  EXPECT_THAT(scene.take(), ElementsAre("b volume 50"));
  mixer.updateGains();  // standing still costs nothing
  EXPECT_THAT(scene.take(), IsEmpty());
  EXPECT_FLOAT_EQ(mixer.appliedGains().at(2), 1.0f);
}

TEST_F(ProximityMixer, CrossingTheEdgeOfHearingSwitchesReceivingOncePerCrossing) {
  place(2, 900);
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("b volume 0", "b receive off"));
  EXPECT_TRUE(mixer.isFar(2));
  // The gain is 0 at 950 as it was at 900, and the member is already marked far, so neither call
  // is due.
  place(2, 950);
  mixer.updateGains();
  EXPECT_THAT(scene.take(), IsEmpty());
  place(2, 725);
  mixer.updateGains();
  // 725 lies halfway between 550 (gain 0.5) and 900 (gain 0), which gives 0.25 and a volume of
  // 12.5.
  EXPECT_THAT(scene.take(), ElementsAre("b volume 12.5", "b receive on"));
  place(2, 1200);
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("b volume 0", "b receive off"));
}

TEST_F(ProximityMixer, SmallGainChangesSendNothing) {
  place(2, 550);  // 0.5
  mixer.updateGains();
  scene.take();
  // 1 - 0.5 * 421 / 430 is about 0.5105. As nothing is sent, the remembered gain has to stay 0.5,
  // or a slow walk could drift far in small steps without a single call.
  place(2, 541);  // about 0.51
  mixer.updateGains();
  EXPECT_THAT(scene.take(), IsEmpty());
  place(2, 524);  // about 0.53: sent, and the new value is the one compared next
  mixer.updateGains();
  const auto calls = scene.take();
  ASSERT_EQ(calls.size(), 1u);
  // 1 - 0.5 * 404 / 430 is about 0.5302, and times 50 that is 26.51.
  EXPECT_NEAR(mixer.appliedGains().at(2) * 50, 26.5, 0.02);
}

TEST_F(ProximityMixer, AMemberOffTheMapIsSilentAndNotReceived) {
  place(2, 10);
  mixer.updateGains();
  scene.take();
  scene.onMap.erase(2);  // still in the room, on another map
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("b volume 0", "b receive off"));
}

TEST_F(ProximityMixer, SkipsItselfAndMembersWithoutAnId) {
  // Member 2 still stands on the map at distance 0, so only its empty puid keeps it out.
  scene.members = {{1, "me"}, {2, ""}, {3, "c"}};
  place(3, 0);
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("c volume 50"));
}

TEST_F(ProximityMixer, InAMicrophoneTestEveryoneIsAtFullVolume) {
  scene.micTest = true;
  scene.members = {{1, "me"}, {2, "b"}, {3, "c"}};
  // By distance alone this member would get gain 0.
  place(2, 5000);  // c is not even on the map
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("b volume 50", "c volume 50"));
}

TEST_F(ProximityMixer, OutsideARoomNothingHappensAndStopForgetsWhatWasSent) {
  scene.joined = false;
  mixer.updateGains();
  EXPECT_THAT(scene.take(), IsEmpty());
  scene.joined = true;
  place(2, 2000);
  mixer.updateGains();
  EXPECT_THAT(scene.take(), ElementsAre("b volume 0", "b receive off"));
  // Stop has to forget both the sent gain and the far mark: the member has not moved, so anything
  // kept would suppress a call below.
  mixer.stop();
  mixer.start("me");
  mixer.updateGains();  // a new room: sent again
  EXPECT_THAT(scene.take(), ElementsAre("b volume 0", "b receive off"));
}

TEST_F(ProximityMixer, AMemberWhoLeftAndCameBackFarIsSwitchedOffAgain) {
  place(2, 2000);
  mixer.updateGains();
  scene.take();
  scene.members.erase(2);
  mixer.updateGains();  // gone from the far table; its sent gain is kept
  scene.members[2] = "b";
  mixer.updateGains();
  // The kept gain is 0 and still matches, so no volume goes out. The far mark was dropped with the
  // member, so this counts as a new crossing.
  EXPECT_THAT(scene.take(), ElementsAre("b receive off"));
}

}  // namespace
}  // namespace kvo::test
