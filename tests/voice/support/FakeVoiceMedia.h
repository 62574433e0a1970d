#pragma once
// An audio engine for tests: devices as set, frames "captured" by hand, plays recorded.
#include <string>
#include <vector>

#include "voice/platform/IVoiceMedia.h"

namespace kvo::test {

class FakeVoiceMedia : public voice::IVoiceMedia {
 public:
  struct Played {
    std::string participantId;
    std::vector<uint8_t> opus;
    float volume;
  };

  std::vector<voice::AudioDeviceInfo> inputs, outputs;
  std::vector<voice::EncodedFrame> captured;  // handed out by the next takeCaptured
  std::vector<Played> played;
  std::vector<std::string> forgotten;
  bool capturing = false;
  bool speech = true;  // what plays and what the microphone hears is speech
  float inputVolume = -1, outputVolume = -1;
  std::optional<std::string> inputDevice, outputDevice;

  // Queues one frame of bytes {tag, tag} as if the microphone had just captured it.
  void speak(uint8_t tag, bool last = false) { captured.push_back({{tag, tag}, last}); }

  std::vector<voice::AudioDeviceInfo> inputDevices() override { return inputs; }
  std::vector<voice::AudioDeviceInfo> outputDevices() override { return outputs; }
  bool useInputDevice(const std::optional<std::string>& id) override { return pick(inputs, id, inputDevice); }
  bool useOutputDevice(const std::optional<std::string>& id) override { return pick(outputs, id, outputDevice); }
  void setInputVolume(float v) override { inputVolume = v; }
  void setOutputVolume(float v) override { outputVolume = v; }
  void setCapturing(bool on) override { capturing = on; }
  std::vector<voice::EncodedFrame> takeCaptured() override {
    std::vector<voice::EncodedFrame> out;
    out.swap(captured);
    return out;
  }
  void play(const std::string& id, const voice::EncodedFrame& frame, float volume) override {
    played.push_back({id, frame.opus, volume});
  }
  void forget(const std::string& id) override { forgotten.push_back(id); }
  bool isSpeaking(const std::string&) const override { return speech; }
  bool isCapturingSpeech() const override { return speech; }

 private:
  static bool pick(const std::vector<voice::AudioDeviceInfo>& list, const std::optional<std::string>& id,
                   std::optional<std::string>& chosen) {
    if (id) {
      bool known = false;
      for (const auto& d : list) known = known || d.deviceId == *id;
      if (!known) return false;
    }
    chosen = id;
    return true;
  }
};

}  // namespace kvo::test
