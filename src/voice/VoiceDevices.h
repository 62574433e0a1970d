#pragma once
// The input and output device lists, the chosen devices (a microphone is picked by itself
// when the player chose none), and the microphone test through the echo room.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "voice/VoiceAudio.h"

namespace kvo {

class IVoiceGame;
class VoiceBootstrap;

// The HUD's microphone toggle, which the test falls back to when the permission is missing.
class IMicToggle {
 public:
  virtual ~IMicToggle() = default;
  virtual bool isMicAuthorized() const = 0;
  virtual void toggleMic() = 0;
};

class VoiceDevices {
 public:
  using DeviceInfo = VoiceAudio::DeviceInfo;

  VoiceDevices(VoiceAudio& audio, VoiceBootstrap& boot, IVoiceGame& game, IMicToggle& mic)
      : audio_(audio), boot_(boot), game_(game), mic_(mic) {}

  // Both lists go absent, inputs are queried, then outputs, then onDone.
  void refresh(std::function<void()> onDone = {});
  void selectInput(const DeviceInfo& d);
  void selectOutput(const DeviceInfo& d);
  void toggleTest();
  bool isTesting() const;
  // The microphone chosen when the player chose none: the voice-processing one, else the
  // system default, else the first.
  static const DeviceInfo* autoPick(const std::vector<DeviceInfo>& inputs);

  // Absent while a refresh runs; empty when none were found.
  std::optional<std::vector<DeviceInfo>> inputs, outputs;
  std::string selectedInputId, selectedInputName, selectedOutputId, selectedOutputName;

 private:
  void inputsArrived(VoiceAudio::DeviceList list, std::function<void()> onDone);

  VoiceAudio& audio_;
  VoiceBootstrap& boot_;
  IVoiceGame& game_;
  IMicToggle& mic_;
};

}  // namespace kvo
