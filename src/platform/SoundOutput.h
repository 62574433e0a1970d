#pragma once
// The process's sound output (SDL_mixer), one speaker for both variants: short effects from
// WAV files and one music track at a time, looping, from bytes in memory (any format the
// mixer's music decoders read: WAV, OGG...). The device opens at the first sound, so a
// player who turned sound off never opens one; a machine without a device plays nothing and
// says so once. Called on the frame thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvo {

class SoundOutput {
 public:
  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Plays the WAV file (loaded once, then kept) at volume 0..100. False when it cannot: no
  // device, or a file that does not load (logged once per file).
  bool playEffect(const std::filesystem::path& wav, int volume);
  enum class MusicResult { Playing, NoDevice, Undecodable };
  // Plays the track from its bytes, looping, at volume 0..100, in place of the one playing.
  // The bytes are kept while it plays. Undecodable: error says why (the caller logs it).
  MusicResult playMusic(std::vector<uint8_t> bytes, int volume, std::string* error = nullptr);
  void setMusicVolume(int volume);
  void stopMusic();
  // Every effect and the music stop.
  void stopAll();
  // A device is open (the first sound tried to open one).
  bool deviceOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvo
