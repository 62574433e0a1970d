#pragma once
// The voice platform's audio on our engine: devices, capture into Opus frames and each
// participant's frames played through its jitter buffer into the mixer. The platform calls
// it on the frame thread only; the engine's device threads never wait for it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "voice/audio/AudioEngine.h"
#include "voice/platform/IVoiceMedia.h"

namespace kvo::audio {

class EngineVoiceMedia : public voice::IVoiceMedia {
 public:
  using Clock = FloodGuard::Clock;
  using ClockFn = std::function<Clock::time_point()>;

  // Opens the output device at once: voice and the game's sound share it. `now` times packet
  // arrivals for the flood check (tests that run faster than real time give their own).
  explicit EngineVoiceMedia(AudioEngine& engine, ClockFn now = Clock::now);

  std::vector<voice::AudioDeviceInfo> inputDevices() override;
  std::vector<voice::AudioDeviceInfo> outputDevices() override;
  bool useInputDevice(const std::optional<std::string>& deviceId) override;
  bool useOutputDevice(const std::optional<std::string>& deviceId) override;
  void setInputVolume(float volume) override { engine_.capture().setMicVolume(volume); }
  void setOutputVolume(float volume) override { engine_.mixer().setOutputVolume(volume); }
  void setCapturing(bool on) override { engine_.setSending(on); }
  std::vector<voice::EncodedFrame> takeCaptured() override;
  void play(const std::string& participantId, const voice::EncodedFrame& frame, float volume) override;
  void forget(const std::string& participantId) override;
  bool isSpeaking(const std::string& participantId) const override;
  bool isCapturingSpeech() const override { return engine_.capture().speaking(); }

  // The engine's participant number of a platform participant; 0 when it has none.
  uint32_t engineIdOf(const std::string& participantId) const;

 private:
  struct Stream {
    uint32_t id = 0;
    uint64_t nextSequence = 0;  // frames arrive in order over the control connection
  };

  AudioEngine& engine_;
  ClockFn now_;
  std::map<std::string, Stream> streams_;
  uint32_t nextId_ = 1;
};

}  // namespace kvo::audio
