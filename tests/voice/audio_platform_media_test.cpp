// The voice platform's audio operations on the real engine: two clients in one room of the
// in-memory voice service, a beep into A's microphone, and what B's output plays as the
// room's sending, receiving and volume settings change.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/support/TempDir.h"
#include "voice/audio/EngineVoiceMedia.h"
#include "voice/platform/MemoryVoicePlatform.h"
#include "voice/support/AudioSignals.h"
#include "voice/support/UnpluggableAudioHost.h"

namespace kvo::test {
namespace {

using namespace kvo::voice;
using audio::kFrameSamples;

// Passes beeps from client A's microphone through the in-memory service, frame by frame, and
// measures the 440 Hz level that comes out of a speaker. A Client stacks an audio host, the
// engine, its media adapter and the platform, and the clients of a test share one service and one
// hand-driven clock. Requests go in through the platform's audio interface and Tick carries them
// on, A before B, so that a change made by A can reach B in the same round. Volume checks compare
// with a level measured earlier in the same test, not with an absolute loudness.
constexpr const char* kRoom = "m1z0";

struct Client {
  Client(MemoryVoiceService& service, const TempDir& dir, const char* name, int64_t& clock)
      : clockMs(&clock), platform(service, (dir / name).string(), media, [&clock] { return clock; }) {
    // The device id request gets its own Tick before the login starts, and the login gets another.
    // id() returns an empty string as long as the platform has no local user.
    platform.GetConnectInterface().CreateDeviceId("test", nullptr);
    platform.Tick();
    platform.StartConnectLoginWithDeviceToken(name, nullptr);
    platform.Tick();
  }
  VoiceResult join(const std::string& room, const std::string& token, bool echo = false) {
    JoinRoomOptions options;
    options.localUserId = id();
    options.roomName = room;
    options.clientBaseUrl = MemoryVoiceService::kBaseUrl;
    options.participantToken = token;
    if (echo) options.flags = JoinRoomFlags::EnableEcho;
    std::optional<VoiceResult> result;
    platform.GetRTCInterface().JoinRoom(options, [&](VoiceResult r) { result = r; });
    // Stops at the first result, a refusal included. Three ticks without any answer are reported
    // as TimedOut.
    for (int i = 0; i < 3 && !result; ++i) platform.Tick();
    return result.value_or(VoiceResult::TimedOut);
  }
  IRtcAudioInterface& audio() { return platform.GetRTCInterface().GetAudioInterface(); }
  std::string id() const { return platform.GetLocalUserId().value_or(""); }
  // The microphone device hears one frame (nothing happens while it is closed).
  void hear(const audio::Frame& frame) {
    if (const auto* mic = host.openDevice(true)) {
      // The same onAudio call serves both directions and fills the buffer for an output, so it
      // needs writable memory and the const frame is copied.
      audio::Frame copy = frame;
      mic->callback->onAudio(copy.data(), copy.size());
    }
  }
  // The output device plays one frame.
  void play(std::vector<float>& into) {
    audio::Frame out{};
    // The output must already be open: unlike hear, this does not check for null.
    host.openDevice(false)->callback->onAudio(out.data(), out.size());
    into.insert(into.end(), out.begin(), out.end());
  }

  // Points at the test's own clock, which therefore has to outlive the client.
  int64_t* clockMs;
  // Host, engine, media and platform stand in order of dependency, since members are built in the
  // order of declaration and each of these takes a reference to the one before. Destruction runs
  // backwards, so the platform goes first, while its media still exists.
  UnpluggableAudioHost host;
  audio::AudioEngine engine{host};
  // Frames come faster than real time here: arrivals are timed by the test's clock.
  audio::EngineVoiceMedia media{engine, [this] { return audio::FloodGuard::Clock::time_point{} + std::chrono::milliseconds(*clockMs); }};
  MemoryVoicePlatform platform;
};

class PlatformAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The room must know both tokens before the joins present them.
    service.setRoomTokens(kRoom, {"ta", "tb"});
    ASSERT_EQ(a.join(kRoom, "ta"), VoiceResult::Success);
    ASSERT_EQ(b.join(kRoom, "tb"), VoiceResult::Success);
    // Only A is set to send, so what B plays comes from A.
    a.audio().UpdateSending(a.id(), kRoom, AudioStatus::Enabled, nullptr);
    a.platform.Tick();
    b.platform.Tick();
  }
  // A speaks for `frames` frames; B's output over that time, past its start-up.
  double heardByB(int frames = 60) {
    std::vector<float> out;
    // spoken lives in the fixture, so a later call carries on in the signal where the last one
    // stopped. It wraps after 50 frames, which at 20 ms a frame is one second.
    for (int i = 0; i < frames; ++i, ++spoken) {
      a.hear(frameAt(speech, spoken % 50));
      a.platform.Tick();
      b.platform.Tick();
      b.play(out);
      // Without this step all frames would reach the flood guard at the same instant; 60 frames
      // take 1200 ms.
      clock += 20;
    }
    // Dropping ten frames leaves 50 of the default 60 and also hides the moment when a new setting
    // takes hold. frames must be above 10, or the unsigned length wraps around.
    return levelAt(out.data() + 10 * kFrameSamples, out.size() - 10 * kFrameSamples, 440.0);
  }

  TempDir dir;
  int64_t clock = 1000;
  MemoryVoiceService service;
  Client a{service, dir, "a", clock};
  Client b{service, dir, "b", clock};
  const std::vector<float> speech = beeps(440.0, 1.0, 0.3f);
  int spoken = 0;
};

TEST_F(PlatformAudio, SendingReceivingAndVolumeShapeWhatTheOtherHears) {
  const double nominal = heardByB();
  EXPECT_GT(nominal, 0.02);

  // Volume 50 is the neutral setting, as the return to nominal further down shows, so 25 should
  // halve the level.
  b.audio().UpdateParticipantVolume(b.id(), kRoom, a.id(), 25.0f, nullptr);
  b.platform.Tick();
  EXPECT_NEAR(heardByB() / nominal, 0.5, 0.1);

  b.audio().UpdateReceiving(b.id(), kRoom, a.id(), false, nullptr);
  b.platform.Tick();
  // Silence means under 2% of nominal, not exact zeros.
  EXPECT_LT(heardByB(), nominal / 50);

  // Receiving and volume are both restored first, so that the speaker setting alone can explain
  // the silence that follows.
  b.audio().UpdateReceiving(b.id(), kRoom, a.id(), true, nullptr);
  b.audio().UpdateParticipantVolume(b.id(), kRoom, a.id(), 50.0f, nullptr);
  b.audio().SetAudioOutputSettings(b.id(), std::nullopt, 0.0f);  // B's speaker off
  b.platform.Tick();
  EXPECT_LT(heardByB(), nominal / 50);

  b.audio().SetAudioOutputSettings(b.id(), std::nullopt, 50.0f);
  b.platform.Tick();
  EXPECT_NEAR(heardByB() / nominal, 1.0, 0.15);

  a.audio().UpdateSending(a.id(), kRoom, AudioStatus::Disabled, nullptr);  // A mutes
  a.platform.Tick();
  EXPECT_EQ(a.host.openDevice(true), nullptr) << "the microphone closes with sending";
  EXPECT_LT(heardByB(), nominal / 50);
}

TEST_F(PlatformAudio, MicrophoneVolumeAndDevicesReachTheEngine) {
  const double nominal = heardByB();
  a.audio().SetAudioInputSettings(a.id(), std::nullopt, 50.0f, true);
  // No separate Tick is needed, because heardByB ticks A on every frame.
  EXPECT_NEAR(heardByB() / nominal, 0.5, 0.1);

  std::optional<VoiceResult> chosen, unknown;
  a.audio().SetInputDeviceSettings(a.id(), std::string("usb-mic"), true, [&](VoiceResult r) { chosen = r; });
  a.audio().SetInputDeviceSettings(a.id(), std::string("no-such-mic"), true, [&](VoiceResult r) { unknown = r; });
  a.platform.Tick();
  EXPECT_EQ(chosen, VoiceResult::Success);
  EXPECT_EQ(unknown, VoiceResult::NotFound);
  // The unknown id was asked for last, yet the device accepted before it has to stay open.
  EXPECT_EQ(a.host.openDevice(true)->id, "usb-mic");

  std::optional<VoiceResult> queried;
  a.audio().QueryOutputDevicesInformation([&](VoiceResult r) { queried = r; });
  a.platform.Tick();
  EXPECT_EQ(queried, VoiceResult::Success);
  ASSERT_EQ(a.audio().GetOutputDevicesCount(), 2u);
  const auto speakers = a.audio().CopyOutputDeviceInformationByIndex(1);
  ASSERT_TRUE(speakers);
  EXPECT_EQ(speakers->deviceId, "speakers");
  EXPECT_TRUE(speakers->defaultDevice);
}

TEST_F(PlatformAudio, AParticipantWhoLeavesIsForgottenByTheMixer) {
  // The level is ignored: the call is here to get A's voice to B's media, which then has a nonzero
  // engine id for A.
  heardByB();
  ASSERT_NE(b.media.engineIdOf(a.id()), 0u);
  a.platform.GetRTCInterface().LeaveRoom(a.id(), kRoom, nullptr);
  a.platform.Tick();
  b.platform.Tick();
  EXPECT_EQ(b.media.engineIdOf(a.id()), 0u);
}

TEST(PlatformAudioEcho, TheEchoRoomPlaysTheMicrophoneBack) {
  TempDir dir;
  int64_t clock = 1000;
  MemoryVoiceService service;
  Client a{service, dir, "a", clock};
  ASSERT_EQ(a.join("echo-1", "", true), VoiceResult::Success);
  a.audio().UpdateSending(a.id(), "echo-1", AudioStatus::Enabled, nullptr);
  a.platform.Tick();
  const auto speech = beeps(440.0, 1.0, 0.3f);
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    a.hear(frameAt(speech, i));
    a.platform.Tick();
    a.play(out);
    clock += 20;
  }
  EXPECT_GT(levelAt(out, 440.0), 0.02);
}

}  // namespace
}  // namespace kvo::test
