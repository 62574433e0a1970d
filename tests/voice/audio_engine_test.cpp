// Devices: the microphone open only while sending, one output device, and a device that
// goes away replaced by the system default with one notice.
#include <gtest/gtest.h>

#include <string>

#include "voice/audio/AudioEngine.h"
#include "voice/support/UnpluggableAudioHost.h"

namespace kvo::test {
namespace {

using audio::AudioEngine;
using audio::AudioEvent;
using Kind = AudioEvent::Kind;

// Comparing the whole list of kinds checks the number and order of events as well as their type,
// so an extra notice fails a test just as a missing one does.
std::vector<Kind> kinds(const std::vector<AudioEvent>& events) {
  std::vector<Kind> out;
  for (const auto& e : events) out.push_back(e.kind);
  return out;
}

TEST(AudioEngine, MicrophoneIsOpenOnlyWhileSendingAndTheOutputOnce) {
  UnpluggableAudioHost host;
  AudioEngine engine(host);
  EXPECT_EQ(host.devicesOpen.size(), 0u);
  engine.startOutput();
  // The second call is deliberate: the count below must stay at 1, so starting an output that
  // already runs must not open another device.
  engine.startOutput();
  EXPECT_EQ(host.devicesOpen.size(), 1u);
  engine.setSending(true);
  ASSERT_NE(host.openDevice(true), nullptr);
  EXPECT_TRUE(engine.capture().sending());
  engine.setSending(false);
  EXPECT_EQ(host.openDevice(true), nullptr);
  EXPECT_FALSE(engine.capture().sending());
  EXPECT_TRUE(engine.tick(0).empty());
}

TEST(AudioEngine, ChosenDeviceIsUsedAndReopenedWhenChanged) {
  UnpluggableAudioHost host;
  AudioEngine engine(host);
  engine.setInputDevice("usb-mic");  // remembered; nothing opens before sending
  EXPECT_EQ(host.openDevice(true), nullptr);
  engine.setSending(true);
  EXPECT_EQ(host.openDevice(true)->id, "usb-mic");
  engine.setInputDevice("built-in");
  EXPECT_EQ(host.openDevice(true)->id, "built-in");
  // The output was never started, so a count of 1 means the old microphone was closed when the new
  // one opened.
  EXPECT_EQ(host.devicesOpen.size(), 1u);
}

TEST(AudioEngine, ADeviceThatGoesAwayFallsBackToTheDefaultWithOneNotice) {
  struct Case {
    bool capture;
    const char* chosen;
    Kind expected;
  };
  // An empty id stands for the system default. The last case loses the default itself, which still
  // gives a notice and is opened again.
  const Case cases[] = {{true, "usb-mic", Kind::InputFellBack},
                        {false, "headset", Kind::OutputFellBack},
                        {true, "", Kind::InputFellBack}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    UnpluggableAudioHost host;
    AudioEngine engine(host);
    if (c.capture) {
      engine.setInputDevice(c.chosen);
      engine.setSending(true);
    } else {
      engine.setOutputDevice(c.chosen);
      engine.startOutput();
    }
    host.unplug(c.capture);
    // The loss is noticed and repaired inside tick(), so nothing may be expected of the
    // replacement before this call.
    const auto events = engine.tick(100);
    ASSERT_EQ(kinds(events), std::vector<Kind>{c.expected});
    // The event names the device that was lost, not the one that took over.
    EXPECT_EQ(events[0].device, c.chosen);
    EXPECT_FALSE(audio::audioEventNotice(events[0]).empty());
    ASSERT_NE(host.openDevice(c.capture), nullptr);
    EXPECT_EQ(host.openDevice(c.capture)->id, "");
    // The stored choice is reset too, so the engine no longer asks for the lost device.
    EXPECT_EQ(c.capture ? engine.inputDevice() : engine.outputDevice(), "");
    EXPECT_TRUE(engine.tick(200).empty());
  }
}

TEST(AudioEngine, AChosenDeviceThatWillNotOpenFallsBackToTheDefault) {
  UnpluggableAudioHost host;
  host.refused = {"headset"};
  AudioEngine engine(host);
  engine.setOutputDevice("headset");
  engine.startOutput();
  // The fallback already happened inside startOutput(); the event waits for the next tick().
  EXPECT_EQ(host.openDevice(false)->id, "");
  EXPECT_EQ(kinds(engine.tick(0)), std::vector<Kind>{Kind::OutputFellBack});
}

TEST(AudioEngine, WithoutAnyDeviceItSaysSoOnceAndRetriesEverySecond) {
  UnpluggableAudioHost host;
  host.refused = {""};
  AudioEngine engine(host);
  // This gives the engine its time before the first attempt, so the retry second is counted from
  // 1000.
  engine.tick(1000);
  engine.startOutput();
  EXPECT_EQ(kinds(engine.tick(1000)), std::vector<Kind>{Kind::DeviceFailed});
  EXPECT_TRUE(engine.tick(1500).empty());
  EXPECT_TRUE(engine.tick(2100).empty());  // retried quietly, still refused
  EXPECT_EQ(host.openDevice(false), nullptr);
  host.refused.clear();
  // The attempt at 2100 restarted the wait, so the next is due at 3100. That is why 2500 opens
  // nothing although the device would now be accepted, and 3200 does.
  EXPECT_TRUE(engine.tick(2500).empty());  // not yet time
  EXPECT_EQ(host.openDevice(false), nullptr);
  EXPECT_TRUE(engine.tick(3200).empty());
  EXPECT_NE(host.openDevice(false), nullptr);
  EXPECT_TRUE(engine.outputOpen());
}

TEST(AudioEngine, ReportsABlockedParticipantOnce) {
  UnpluggableAudioHost host;
  AudioEngine engine(host);
  engine.startOutput();
  engine.mixer().addParticipant(4);
  const std::vector<uint8_t> garbage{0xFF, 0xFF, 0xFF};
  float out[audio::kFrameSamples];
  for (int i = 0; i < 3; ++i) engine.mixer().pushPacket(4, i, garbage);
  // Nothing renders by itself here, so the test asks for one 20 ms frame before tick() collects
  // the block.
  host.openDevice(false)->callback->onAudio(out, audio::kFrameSamples);  // the device plays
  const auto events = engine.tick(0);
  ASSERT_EQ(kinds(events), std::vector<Kind>{Kind::ParticipantBlocked});
  EXPECT_EQ(events[0].participant, 4u);
  EXPECT_EQ(events[0].reason, audio::StreamBlock::Undecodable);
  // Unlike a device fallback, a blocked participant yields an event without notice text.
  EXPECT_TRUE(audio::audioEventNotice(events[0]).empty());
  EXPECT_TRUE(engine.tick(20).empty());
}

}  // namespace
}  // namespace kvo::test
