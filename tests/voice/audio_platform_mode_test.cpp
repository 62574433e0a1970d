// The phone's audio mode around voice rooms: communication mode, loudspeaker unless a headset
// is there, back to normal on leaving, and failures that only log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/mSystem.h"
#include "voice/PlatformAudioController.h"

namespace kvo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Android's audio manager, which this machine does not have.
class ScriptedAudioManager : public AndroidAudioManager {
 public:
  // The throw comes before the recording, so a failed call leaves no entry in calls.
  void setMode(int mode) override {
    if (failMode) throw std::runtime_error("no activity");
    calls.push_back("setMode(" + std::to_string(mode) + ")");
  }
  // Ignores failMode: in the failure test only setMode throws.
  void setSpeakerphoneOn(bool on) override {
    calls.push_back(std::string("setSpeakerphoneOn(") + (on ? "true" : "false") + ")");
  }
  bool isWiredHeadsetOn() override { return answer(wired); }
  bool isBluetoothA2dpOn() override { return answer(a2dp); }
  bool isBluetoothScoOn() override { return answer(sco); }

  // Throws stands for a query that fails in the bridge, which is not the same as one that answers
  // no.
  enum class Answer { No, Yes, Throws };
  Answer wired = Answer::No, a2dp = Answer::No, sco = Answer::No;
  bool failMode = false;
  std::vector<std::string> calls;

 private:
  static bool answer(Answer a) {
    if (a == Answer::Throws) throw std::runtime_error("bridge error");
    return a == Answer::Yes;
  }
};

class AudioMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The view is copied into a string of its own, because the text behind it may be gone once the
    // sink returns.
    mSystem::setLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  // The sink holds a pointer to this fixture, so it has to be replaced before the fixture is
  // destroyed.
  void TearDown() override { mSystem::setLogSink({}); }
  std::vector<std::string> log;
};

TEST_F(AudioMode, LoudspeakerOnlyWithoutAHeadset) {
  using A = ScriptedAudioManager::Answer;
  // The first four fields go in and the last two are expected back. The loudspeaker needs both the
  // request and the absence of a headset: with speakerphone true and wired Yes it stays off and
  // headset is reported, while with speakerphone false and no headset both come out false.
  struct Case {
    bool speakerphone;
    A wired, a2dp, sco;
    bool loudspeaker, headset;
  };
  const Case cases[] = {
      {true, A::No, A::No, A::No, true, false},
      {true, A::Yes, A::No, A::No, false, true},
      {true, A::No, A::Yes, A::No, false, true},  // a Bluetooth headset
      {true, A::No, A::No, A::Yes, false, true},
      {false, A::No, A::No, A::No, false, false},
      {true, A::Throws, A::Throws, A::No, true, false},  // a query that throws counts as no
  };
  for (const auto& c : cases) {
    // A new manager and controller for each row, since a controller already in voice mode would
    // ignore the next start.
    ScriptedAudioManager manager;
    manager.wired = c.wired;
    manager.a2dp = c.a2dp;
    manager.sco = c.sco;
    PlatformAudioController controller(&manager);
    // The log belongs to the fixture and would still hold the line of the row before, while the
    // check below expects exactly one.
    log.clear();
    controller.StartVoiceMode(c.speakerphone);
    EXPECT_TRUE(controller.IsInVoiceMode());
    // The order counts too: the mode is set before the speaker is routed.
    EXPECT_THAT(manager.calls, ElementsAre("setMode(3)", std::string("setSpeakerphoneOn(") +
                                                             (c.loudspeaker ? "true" : "false") + ")"));
    EXPECT_THAT(log, ElementsAre(std::string("[VOICE] Android StartVoiceMode OK: mode=3 (COMMUNICATION), speaker=") +
                                 (c.loudspeaker ? "True" : "False") + ", headset=" +
                                 (c.headset ? "True" : "False")));
  }
}

TEST_F(AudioMode, StartAndStopHappenOncePerVoiceMode) {
  ScriptedAudioManager manager;
  PlatformAudioController controller(&manager);
  controller.StopVoiceMode();  // never started: nothing
  EXPECT_TRUE(manager.calls.empty());
  controller.StartVoiceMode(true);
  controller.StartVoiceMode(false);  // already on: nothing
  controller.StopVoiceMode();
  controller.StopVoiceMode();
  // The single true comes from the first start. The false comes from the stop, not from the second
  // start, whose argument is dropped. Stopping undoes the steps in reverse, speaker first and then
  // mode.
  EXPECT_THAT(manager.calls, ElementsAre("setMode(3)", "setSpeakerphoneOn(true)",
                                         "setSpeakerphoneOn(false)", "setMode(0)"));
  EXPECT_FALSE(controller.IsInVoiceMode());
  EXPECT_EQ(log.back(), "[VOICE] Android StopVoiceMode OK: mode=0 (NORMAL)");
}

TEST_F(AudioMode, ABridgeFailureIsLoggedAndVoiceModeStaysOn) {
  ScriptedAudioManager manager;
  // Stays set for the whole test, so the stop below fails as well.
  manager.failMode = true;
  PlatformAudioController controller(&manager);
  controller.StartVoiceMode(true);
  // The state changes although the bridge call failed. That is why the later stop still tries to
  // set the mode back, instead of returning early as it does when voice mode was never started.
  EXPECT_TRUE(controller.IsInVoiceMode());
  EXPECT_THAT(log, ElementsAre("[VOICE] Android StartVoiceMode exception: no activity"));
  controller.StopVoiceMode();
  EXPECT_FALSE(controller.IsInVoiceMode());
  EXPECT_EQ(log.back(), "[VOICE] Android StopVoiceMode exception: no activity");
}

TEST_F(AudioMode, OnTheDesktopItOnlyLogs) {
  // Built without a manager, so there is no bridge to call and the log is the only trace.
  PlatformAudioController controller;
  controller.StartVoiceMode(true);
  EXPECT_TRUE(controller.IsInVoiceMode());
  controller.StopVoiceMode();
  EXPECT_FALSE(controller.IsInVoiceMode());
  // Has to be an ASSERT, because the next lines index into the log.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_THAT(log[0], HasSubstr("would set mode=3 (COMMUNICATION), speaker=True"));
  EXPECT_THAT(log[1], HasSubstr("would set mode=0 (NORMAL)"));
}

}  // namespace
}  // namespace kvo::test
