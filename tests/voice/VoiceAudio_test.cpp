// The room's audio settings and the devices: what reaches the platform's audio interface
// (clamped volumes, the throttled microphone volume, the chosen devices at each join), the
// microphone picked by itself, and the microphone test's order of checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/mSystem.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceConst.h"
#include "voice/VoiceDevices.h"
#include "voice/support/RecordingRtcAudio.h"
#include "voice/support/VoiceTestGame.h"

namespace kvo {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DeviceInfo = VoiceAudio::DeviceInfo;

// Counts the toggles instead of acting on them, so a test can tell that the request was passed on.
struct FakeMicToggle : IMicToggle {
  bool authorized = true;
  int toggles = 0;
  bool isMicAuthorized() const override { return authorized; }
  void toggleMic() override { ++toggles; }
};

class VoiceAudioTest : public ::testing::Test {
 protected:
  VoiceAudioTest() {
    // The clock is read through this, so a test moves time just by changing the member; the
    // destructor has to take it back before the fixture is gone.
    mSystem::setClock([this] { return clock; });
    audio.attach(devices);
  }
  ~VoiceAudioTest() override { mSystem::setClock(nullptr); }
  // Holds the interface as a join would, outside a room.
  void holdInterface() {
    // Sets the two fields directly, so device calls get through while no room is joined and none
    // of a join's own calls are recorded.
    audio.audio = &rtc;
    audio.local = "me";
  }
  void join() {
    audio.prepareRoom(rtc, "me", "room");
    // Answers to asynchronous requests arrive on a tick, so one is needed for what the join asked
    // for.
    rtc.tick();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) rtc.tick();
  }

  int64_t clock = 1000;
  // The order of these members matters: audio is built from boot and game, and devices from audio,
  // boot, game and mic. Destruction runs the other way round.
  test::VoiceTestGame game;
  test::VoiceTestHooks hooks;
  VoiceBootstrap boot{game, hooks, nullptr};
  test::RecordingRtcAudio rtc;
  FakeMicToggle mic;
  VoiceAudio audio{boot.auth(), game};
  VoiceDevices devices{audio, boot, game, mic};
};

TEST(VoiceDevicesPick, TheVoiceProcessingMicrophoneThenTheDefaultThenTheFirst) {
  struct Case {
    const char* what;
    std::vector<DeviceInfo> inputs;
    const char* picked;
  };
  // The name is tried first, whatever its case, then the default flag, then the position. In the
  // first row "b" wins although "a" is the default.
  const Case cases[] = {
      {"voice processing over the default", {{"a", "Built-in", true}, {"b", "iPhone VoiceProcessing", false}}, "b"},
      {"ignoring case", {{"a", "Built-in", true}, {"b", "USB voiceprocessing mic", false}}, "b"},
      {"the default", {{"a", "USB", false}, {"b", "Built-in", true}}, "b"},
      {"the first", {{"a", "USB", false}, {"b", "Built-in", false}}, "a"},
      {"none", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DeviceInfo* pick = VoiceDevices::autoPick(c.inputs);
    // A null picked stands for the empty list, where the answer must be a null pointer too.
    if (!c.picked) {
      EXPECT_EQ(pick, nullptr);
    } else {
      // Fatal, because the next line dereferences pick.
      ASSERT_NE(pick, nullptr);
      EXPECT_EQ(pick->Id, c.picked);
    }
  }
}

TEST_F(VoiceAudioTest, ARefreshPicksAMicrophoneOnceAndAChoiceIsKeptAndReappliedAtEveryJoin) {
  holdInterface();
  rtc.inputs = {voice::AudioDeviceInfo{true, "built-in", "Built-in"}, voice::AudioDeviceInfo{false, "usb", "USB"}};
  rtc.outputs = {voice::AudioDeviceInfo{true, "speakers", "Speakers"}};
  bool done = false;
  devices.refresh([&] { done = true; });
  EXPECT_FALSE(devices.inputs.has_value()) << "absent while the refresh runs";
  settle();
  ASSERT_TRUE(done);
  ASSERT_EQ(devices.inputs->size(), 2u);
  ASSERT_EQ(devices.outputs->size(), 1u);
  EXPECT_EQ(devices.selectedInputId, "built-in");
  EXPECT_EQ(devices.selectedOutputId, "") << "outputs are never chosen by themselves";
  // take also empties the record, so each later check sees only the calls made since.
  EXPECT_THAT(rtc.take(), ElementsAre("input device built-in aec"));

  // Picks the microphone that is not the default, so a second automatic pick in the refresh below
  // would show as a return to "built-in".
  devices.selectInput((*devices.inputs)[1]);
  EXPECT_THAT(game.notices, ElementsAre("Đã chuyển mic sang: USB"));
  devices.refresh();
  settle();
  EXPECT_EQ(devices.selectedInputId, "usb");
  rtc.take();

  join();
  // No output line here: none has been chosen yet. After selectOutput, the second join below sends
  // the speakers as well.
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 100 aec", "output volume 50", "input device usb aec"));
  devices.selectOutput((*devices.outputs)[0]);
  EXPECT_EQ(game.notices.back(), "Đã chuyển tiếng thoại sang: Speakers");
  audio.stopRoom("room");
  // Drops what selecting the output and stopping the room recorded, leaving only the second join
  // for the check.
  rtc.take();
  join();
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 100 aec", "output volume 50", "input device usb aec",
                                      "output device speakers"));
}

TEST_F(VoiceAudioTest, AJoinWithoutAChosenMicrophoneTakesTheDefaultAndRefreshes) {
  // Not marked as default, so it can only be picked for being first in the list.
  rtc.inputs = {voice::AudioDeviceInfo{false, "usb", "USB"}};
  join();
  // The refresh's answer picks the one microphone there is.
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 100 aec", "output volume 50", "input device default aec",
                                      "input device usb aec"));
  // The join had no id to apply and sent "default"; the refresh then replaced it with the real
  // one.
  EXPECT_EQ(devices.selectedInputId, "usb");
}

TEST_F(VoiceAudioTest, ListsThatCannotBeHadBecomeEmptyAndCopiesThatFailAreSkipped) {
  devices.refresh();  // no interface yet
  // Without an interface the refresh finishes at once, with no tick. The lists are present but
  // empty, unlike the absent ones of a refresh still running.
  ASSERT_TRUE(devices.inputs && devices.outputs);
  EXPECT_THAT(*devices.inputs, IsEmpty());
  EXPECT_THAT(*devices.outputs, IsEmpty());

  // Four entries, two usable: the second can't be copied at all and the third is blank. Skipping
  // them must not end the loop, or "c" would be lost.
  rtc.inputs = {voice::AudioDeviceInfo{false, "a", "A"}, std::nullopt, voice::AudioDeviceInfo{}, voice::AudioDeviceInfo{true, "c", "C"}};
  const auto copied = VoiceAudio::copyDevices(rtc, voice::VoiceResult::Success, false);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].Id, "a");
  EXPECT_EQ(copied[1].Id, "c");
  EXPECT_TRUE(copied[1].IsDefault);
  // The inputs are still set, so it is the failed result alone that empties the list.
  EXPECT_THAT(VoiceAudio::copyDevices(rtc, voice::VoiceResult::NoConnection, false), IsEmpty());
}

TEST_F(VoiceAudioTest, ParticipantVolumesAreClampedAndNeedARoom) {
  audio.setParticipantVolume("b", 40);
  EXPECT_THAT(rtc.take(), IsEmpty()) << "no room yet";
  join();
  rtc.take();
  // The range is 0 to 100: 130 becomes 100 and -5 becomes 0, while 26.5 goes through unrounded.
  const std::pair<float, const char*> cases[] = {{130, "volume b 100"}, {-5, "volume b 0"}, {26.5f, "volume b 26.5"}};
  for (const auto& [volume, call] : cases) {
    audio.setParticipantVolume("b", volume);
    EXPECT_THAT(rtc.take(), ElementsAre(call));
  }
  audio.setReceiveEnabled("b", false);
  // An empty id sends nothing, so only the call for "b" is recorded.
  audio.setReceiveEnabled("", true);
  EXPECT_THAT(rtc.take(), ElementsAre("receive b off"));
}

TEST_F(VoiceAudioTest, MicrophoneVolumeIsSentAtMostEveryHundredMillisecondsAndFlushedAtTheEnd) {
  join();
  rtc.take();
  audio.setMicVolume(80);
  clock += 50;
  // Only 50 ms after the 80, so this value is held back rather than sent; the flush below delivers
  // it.
  audio.setMicVolume(60);
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 80 aec"));
  audio.flushMicVolume();
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 60 aec"));
  audio.setMicVolume(150);  // the flush cleared the throttle: sent at once, clamped
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 100 aec"));
  // Exactly 100 ms since the last send is enough for the next value, which is clamped from -3 to
  // 0.
  clock += 100;
  audio.setMicVolume(-3);
  EXPECT_THAT(rtc.take(), ElementsAre("input volume 0 aec"));
}

TEST_F(VoiceAudioTest, MutingNeedsARoomAndTheSpeakingNotificationLastsTheRoom) {
  audio.setMicMuted(true);
  EXPECT_THAT(rtc.take(), IsEmpty());
  int spoken = 0;
  audio.onSpeaking = [&] { ++spoken; };
  join();
  rtc.take();
  audio.setMicMuted(true);
  audio.setMicMuted(false);
  EXPECT_THAT(rtc.take(), ElementsAre("sending room off", "sending room on"));
  ASSERT_TRUE(rtc.speaking);
  // Someone falling silent is not reported; only the second call, with speaking true, counts.
  rtc.speaking({"room", "b", false, voice::AudioStatus::Enabled});
  rtc.speaking({"room", "b", true, voice::AudioStatus::Enabled});
  EXPECT_EQ(spoken, 1);
  audio.stopRoom("room");
  EXPECT_THAT(rtc.take(), ElementsAre("remove notify 7"));
  // Zero means that no notification is registered; the handle, 7 here, was given back when the
  // room stopped.
  EXPECT_EQ(audio.notifySpeaking, 0u);
  audio.setMicMuted(false);
  // Outside a room the value is stored but not sent.
  audio.setSpeakerVolume(0);
  EXPECT_THAT(rtc.take(), IsEmpty()) << "out of the room";
  EXPECT_EQ(audio.speakerVolume, 0) << "kept for the next room";
}

TEST_F(VoiceAudioTest, AnOutputDeviceChangeReportsItsResultToTheLog) {
  holdInterface();
  audio.setOutputDevice("");
  EXPECT_THAT(rtc.take(), IsEmpty());
  audio.setOutputDevice("headset");
  // Lets the first answer in before the result is switched to NotFound, so the two outcomes can't
  // mix.
  rtc.tick();
  rtc.deviceResult = voice::VoiceResult::NotFound;
  audio.setOutputDevice("gone");
  rtc.tick();
  EXPECT_THAT(game.logs, Contains("[VOICE] setOutputDevice OK: headset"));
  EXPECT_THAT(game.warnings, Contains("[VOICE] setOutputDevice LOI NotFound: gone"));
}

TEST_F(VoiceAudioTest, TheMicrophoneTestChecksInOrder) {
  // Each step below removes one obstacle, so the next check in line is the one that answers:
  // permission, room, sign-in, then the test itself.
  VoiceRoom& room = boot.room();
  mic.authorized = false;
  devices.toggleTest();
  EXPECT_EQ(mic.toggles, 1) << "without the permission the HUD's toggle asks for it";
  mic.authorized = true;

  // Setting the id by hand is enough to count as being in a zone's room.
  room.roomId = "kvo-m1-z0";
  devices.toggleTest();
  EXPECT_EQ(game.dialogs.back(), "Đang bật mic trong khu, tắt mic trước khi test");
  room.roomId.clear();

  devices.toggleTest();
  EXPECT_EQ(game.dialogs.back(), "Voice chưa sẵn sàng, thử lại sau vài giây");
  EXPECT_FALSE(room.IsTesting);

  // A 32-character id makes the sign-in check pass without a real sign-in.
  boot.auth().puid = "0123456789abcdef0123456789abcdef";
  devices.toggleTest();
  EXPECT_TRUE(room.IsTesting);
  EXPECT_EQ(game.sentTypes().back(), VoiceConst::T_TEST);
  EXPECT_EQ(game.dialogs.back(),
            "Đang test mic - nói thử, bạn sẽ nghe lại giọng của mình\nBấm Test mic lần nữa để dừng");

  // The same button ends the test, and the server hears of it as a leave.
  devices.toggleTest();
  EXPECT_FALSE(room.IsTesting);
  EXPECT_EQ(game.sentTypes().back(), VoiceConst::T_LEAVE);
  EXPECT_EQ(game.dialogs.back(), "Đã dừng test mic");
}

}  // namespace
}  // namespace kvo
