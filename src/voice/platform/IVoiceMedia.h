#pragma once
// The audio engine under the voice platform: devices, capture into encoded (Opus) frames,
// and playback of each participant's frames. The platform only moves frames between it
// and the voice server; NullVoiceMedia stands in where there is no audio.
#include <optional>
#include <string>
#include <vector>

#include "voice/platform/IVoicePlatform.h"

namespace kvo::voice {

struct EncodedFrame {
  std::vector<uint8_t> opus;  // one Opus frame
  bool last = false;          // the last frame of a transmission
};

class IVoiceMedia {
 public:
  virtual ~IVoiceMedia() = default;
  virtual std::vector<AudioDeviceInfo> inputDevices() = 0;
  virtual std::vector<AudioDeviceInfo> outputDevices() = 0;
  // none: the system default. False when the device cannot be opened.
  virtual bool useInputDevice(const std::optional<std::string>& deviceId) = 0;
  virtual bool useOutputDevice(const std::optional<std::string>& deviceId) = 0;
  virtual void setInputVolume(float volume) = 0;   // 0 to 100
  virtual void setOutputVolume(float volume) = 0;  // 0 to 100, all of the voice output
  // While capturing, encoded frames gather until takeCaptured() hands them out.
  virtual void setCapturing(bool on) = 0;
  virtual std::vector<EncodedFrame> takeCaptured() = 0;
  // Decodes and plays one frame of a participant at volume (0 to 100, 50 as sent).
  virtual void play(const std::string& participantId, const EncodedFrame& frame, float volume) = 0;
  // The participant is gone: its decoder and buffers may go too.
  virtual void forget(const std::string& participantId) = 0;
  // Whether what plays of a participant, or what the microphone sends, is speech rather
  // than silence. Media that do not measure count every frame as speech.
  virtual bool isSpeaking(const std::string& /*participantId*/) const { return true; }
  virtual bool isCapturingSpeech() const { return true; }
};

class NullVoiceMedia : public IVoiceMedia {
 public:
  std::vector<AudioDeviceInfo> inputDevices() override { return {}; }
  std::vector<AudioDeviceInfo> outputDevices() override { return {}; }
  bool useInputDevice(const std::optional<std::string>&) override { return true; }
  bool useOutputDevice(const std::optional<std::string>&) override { return true; }
  void setInputVolume(float) override {}
  void setOutputVolume(float) override {}
  void setCapturing(bool) override {}
  std::vector<EncodedFrame> takeCaptured() override { return {}; }
  void play(const std::string&, const EncodedFrame&, float) override {}
  void forget(const std::string&) override {}
};

}  // namespace kvo::voice
