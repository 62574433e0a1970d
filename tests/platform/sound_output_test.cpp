// The sound output on SDL's dummy driver, so the mixer really opens and decodes: a WAV plays
// (and is kept for the next time), a file that is no WAV or is missing fails and is logged
// once however often it is asked for, and stopping everything leaves the output usable; music
// plays from bytes in memory, one track in place of the other, and bytes that are no sound
// are refused with the mixer's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SoundOutput.h"
#include "platform/base/mSystem.h"

namespace kvo::test {
namespace {

namespace fs = std::filesystem;

// 0.05 s of a square wave as 16-bit mono PCM at 22050 Hz.
std::vector<char> tinyWav() {
  std::vector<char> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t samples = 1102;
  tag("RIFF");
  u32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  tag("data");
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 25) % 2 ? 8000 : -8000));
  return out;
}

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir = fs::temp_directory_path() / ("kvo-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write("tone.wav", tinyWav());
    const std::string text = "not a sound";
    write("broken.wav", std::vector<char>(text.begin(), text.end()));
    mSystem::setLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  void TearDown() override {
    mSystem::setLogSink({});
    fs::remove_all(dir);
    unsetenv("SDL_AUDIODRIVER");
  }
  void write(const std::string& name, const std::vector<char>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  size_t logged(const std::string& part) const {
    size_t n = 0;
    for (const auto& line : log) n += line.find(part) != std::string::npos;
    return n;
  }

  fs::path dir;
  std::vector<std::string> log;
};

TEST_F(SoundOutputTest, AWavPlaysAndAFileThatIsNoneFailsLoggedOnce) {
  SoundOutput out;
  EXPECT_FALSE(out.deviceOpen()) << "no device before the first sound";
  ASSERT_TRUE(out.playEffect(dir / "tone.wav", 80));
  EXPECT_TRUE(out.deviceOpen());
  EXPECT_TRUE(out.playEffect(dir / "tone.wav", 0)) << "again, from the kept copy, silent";

  for (const char* bad : {"broken.wav", "missing.wav"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(out.playEffect(dir / bad, 80));
    EXPECT_FALSE(out.playEffect(dir / bad, 80));
    EXPECT_EQ(logged(bad), 1u);
  }
  out.stopAll();
  EXPECT_TRUE(out.playEffect(dir / "tone.wav", 100)) << "still usable after stopping";
}

TEST_F(SoundOutputTest, MusicPlaysFromBytesAndRefusesWhatIsNoSound) {
  SoundOutput out;
  const auto wav = tinyWav();
  const std::vector<uint8_t> track(wav.begin(), wav.end());
  EXPECT_EQ(out.playMusic(track, 60), SoundOutput::MusicResult::Playing);
  EXPECT_EQ(out.playMusic(track, 0), SoundOutput::MusicResult::Playing) << "in place of the one playing";
  out.setMusicVolume(100);

  const std::string text = "RIFF but not a sound";
  for (const auto& bad : {std::vector<uint8_t>(text.begin(), text.end()), std::vector<uint8_t>{}}) {
    std::string error;
    EXPECT_EQ(out.playMusic(bad, 60, &error), SoundOutput::MusicResult::Undecodable);
    EXPECT_FALSE(error.empty());
  }
  out.stopAll();
  EXPECT_EQ(out.playMusic(track, 60), SoundOutput::MusicResult::Playing) << "still usable after stopping";
  out.stopMusic();
}

}  // namespace
}  // namespace kvo::test
