// The real SDL audio path on SDL's disk driver: the microphone reads a file, the output writes
// one, in real time. A beep goes in, is encoded, comes back as a participant's voice and is
// written out, all through the one output device.
#include <gtest/gtest.h>
#include <stdlib.h>  // setenv

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "voice/audio/AudioEngine.h"
#include "voice/audio/SdlAudioHost.h"
#include "platform/support/TempDir.h"
#include "voice/support/AudioSignals.h"

namespace kvo::test {
namespace {

namespace fs = std::filesystem;

std::vector<float> readRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto input = beeps(440.0, 3.0, 0.3f);
    std::ofstream(dir / "mic.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), input.size() * sizeof(float));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", (dir / "mic.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "speaker.raw").c_str(), 1);
  }
  TempDir dir;
};

TEST_F(DiskAudio, MicrophoneToSpeakerThroughTheCodecAndTheMixer) {
  audio::SdlAudioHost host;
  ASSERT_TRUE(host.available()) << host.initError();
  EXPECT_EQ(host.driverName(), "disk");
  EXPECT_FALSE(host.devices(false).empty());
  EXPECT_FALSE(host.devices(true).empty());

  const auto started = std::chrono::steady_clock::now();
  {
    audio::AudioEngine engine(host);
    engine.mixer().addParticipant(1);
    engine.startOutput();
    engine.setSending(true);
    ASSERT_TRUE(engine.outputOpen());
    ASSERT_TRUE(engine.inputOpen());
    // Play our own packets back as participant 1 until 2 s of audio went through (or a
    // generous bound on a loaded machine).
    size_t frames = 0;
    audio::EncodedFrame frame;
    while (frames < 100 && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
      while (engine.capture().popEncoded(frame)) {
        engine.mixer().pushPacket(1, frame.sequence, {frame.bytes.data(), frame.size});
        ++frames;
      }
      EXPECT_TRUE(engine.tick(0).empty());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(frames, 100u);
  }  // devices closed: the file is complete

  const auto heard = readRaw(dir / "speaker.raw");
  ASSERT_GT(heard.size(), 48000u);
  double loudest = 0.0;
  for (size_t at = 0; at + 9600 <= heard.size(); at += 4800) {
    loudest = std::max(loudest, levelAt(heard.data() + at, 9600, 440.0));
  }
  EXPECT_GT(loudest, 0.04);  // the beep, levelled by the gain control
}

}  // namespace
}  // namespace kvo::test
