#pragma once
// The process's sound output (SDL_mixer), one speaker for both variants: short effects from
// WAV files. The device opens at the first sound, so a
// player who turned sound off never opens one; a machine without a device plays nothing and
// says so once. Called on the frame thread only.
#include <filesystem>
#include <memory>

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
  // Every effect stops.
  void stopAll();
  // A device is open (the first sound tried to open one).
  bool deviceOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvo
