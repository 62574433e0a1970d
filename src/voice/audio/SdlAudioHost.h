#pragma once
// AudioHost on SDL2's audio. With SDL_AUDIODRIVER=disk the microphone reads the file named
// by SDL_DISKAUDIOFILEIN and the output writes SDL_DISKAUDIOFILE (raw 32-bit float, mono,
// 48 kHz), paced in real time: one output file per process, hence one output device.
#include <string>

#include "voice/audio/AudioHost.h"

namespace kvo::audio {

class SdlAudioHost : public AudioHost {
 public:
  SdlAudioHost();
  ~SdlAudioHost() override;
  SdlAudioHost(const SdlAudioHost&) = delete;
  SdlAudioHost& operator=(const SdlAudioHost&) = delete;

  // False when SDL found no audio driver; every open then fails with `initError()`.
  bool available() const { return available_; }
  const std::string& initError() const { return initError_; }
  std::string driverName() const;

  std::vector<AudioDeviceInfo> devices(bool capture) override;
  Handle open(bool capture, const std::string& id, AudioStreamCallback& callback,
              std::string& error) override;
  void close(Handle handle) override;
  bool lost(Handle handle) override;

 private:
  bool available_ = false;
  std::string initError_;
};

}  // namespace kvo::audio
