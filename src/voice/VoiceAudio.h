#pragma once
// The player's audio choices applied to the voice platform's audio interface: sending,
// microphone and output volume, each participant's volume and receiving, the input and
// output device, and the speaking notification of the room. Calls that lack the interface,
// the local user or the room they need are skipped without a word.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "voice/VoiceMixer.h"
#include "voice/platform/IVoicePlatform.h"

namespace kvo {

class EosAuth;
class IVoiceGame;
class VoiceDevices;

class VoiceAudio : public VoiceMixer::ParticipantAudio {
 public:
  struct DeviceInfo {
    std::string Id;    // the platform's device id
    std::string Name;  // what the player sees
    bool IsDefault = false;
  };
  // None: the query could not run.
  using DeviceList = std::optional<std::vector<DeviceInfo>>;
  using DevicesDone = std::function<void(DeviceList)>;

  static constexpr int64_t MIC_VOLUME_INTERVAL_MS = 100;

  VoiceAudio(EosAuth& auth, IVoiceGame& game) : auth_(auth), game_(game) {}
  void attach(VoiceDevices& devices) { devices_ = &devices; }
  // Called for every participant of the room heard speaking.
  std::function<void()> onSpeaking;

  voice::IRtcAudioInterface* EnsureIface();
  void prepareRoom(voice::IRtcAudioInterface& iface, const std::string& userId, const std::string& rid);
  void stopRoom(const std::string& rid);
  void setMicMuted(bool muted);
  void updateSending(voice::AudioStatus status);
  void setSpeakerVolume(float volume);
  void setReceiveEnabled(const std::string& puid, bool enabled) override;
  void setParticipantVolume(const std::string& puid, float volume) override;
  void setMicVolume(float pct);
  void flushMicVolume();
  void applyMicVolume();
  // None or empty: the system default.
  void setInputDevice(const std::optional<std::string>& deviceId);
  void setOutputDevice(const std::string& deviceId);
  void queryInputDevices(DevicesDone done);
  void queryOutputDevices(DevicesDone done);
  static std::vector<DeviceInfo> copyDevices(const voice::IRtcAudioInterface& iface, voice::VoiceResult result,
                                             bool output);

  voice::IRtcAudioInterface* audio = nullptr;
  std::optional<std::string> local;
  std::string roomId;
  voice::NotificationId notifySpeaking = 0;
  float speakerVolume = 50;
  float micVolume = 100;
  std::optional<int64_t> lastVolApply;  // none: never sent

 private:
  bool inRoomWithUser() const { return audio && !roomId.empty() && local; }
  void queryDevices(bool output, DevicesDone done);

  EosAuth& auth_;
  IVoiceGame& game_;
  VoiceDevices* devices_ = nullptr;
};

}  // namespace kvo
