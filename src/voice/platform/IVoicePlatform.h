#pragma once
// The voice platform as the voice classes use it: device sign-in yielding a product user
// id, voice rooms, and the audio of a room (sending, receiving, per-participant volume,
// input and output settings and devices). One object per process.
//
// Every completion and notification runs inside Tick(), which the frame loop calls once per
// frame on the main thread, never inside the call that started it. Product user ids are
// plain text. Volumes run from 0 to 100; 50 plays a participant as it was sent.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "voice/platform/VoiceResult.h"

namespace kvo::voice {

using NotificationId = uint64_t;  // 0: not registered
using ResultCallback = std::function<void(VoiceResult)>;

// Raised by calls the platform documents as throwing (SetSetting, a platform that cannot
// start).
class VoicePlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AudioStatus : int32_t { Enabled = 1, Disabled = 2 };
enum class ParticipantStatus : int32_t { Joined = 0, Left = 1 };
enum class JoinRoomFlags : uint32_t { None = 0, EnableEcho = 1 };

struct LoginResult {
  VoiceResult resultCode = VoiceResult::UnexpectedError;
  std::optional<std::string> localUserId;  // the product user id, on Success
};

struct JoinRoomOptions {
  std::string localUserId;
  std::string roomName;
  std::string clientBaseUrl;
  std::string participantToken;
  std::optional<std::string> participantId;  // none: the local user
  JoinRoomFlags flags = JoinRoomFlags::None;
  bool manualAudioInputEnabled = false;
  bool manualAudioOutputEnabled = false;
};

struct DisconnectedInfo {
  std::string roomName;
  VoiceResult resultCode = VoiceResult::Success;
};

struct ParticipantStatusInfo {
  std::string roomName;
  std::string participantId;
  ParticipantStatus status = ParticipantStatus::Joined;
};

struct ParticipantUpdatedInfo {
  std::string roomName;
  std::string participantId;
  bool speaking = false;
  AudioStatus audioStatus = AudioStatus::Enabled;
};

struct AudioDeviceInfo {
  bool defaultDevice = false;
  std::string deviceId;
  std::string deviceName;
};

class IRtcAudioInterface {
 public:
  virtual ~IRtcAudioInterface() = default;
  virtual void UpdateSending(const std::string& localUserId, const std::string& roomName, AudioStatus status,
                             ResultCallback done) = 0;
  virtual void UpdateReceiving(const std::string& localUserId, const std::string& roomName,
                               const std::string& participantId, bool audioEnabled, ResultCallback done) = 0;
  virtual void UpdateParticipantVolume(const std::string& localUserId, const std::string& roomName,
                                       const std::string& participantId, float volume, ResultCallback done) = 0;
  virtual void SetAudioInputSettings(const std::string& localUserId, const std::optional<std::string>& deviceId,
                                     float volume, bool platformAEC) = 0;
  virtual void SetAudioOutputSettings(const std::string& localUserId, const std::optional<std::string>& deviceId,
                                      float volume) = 0;
  virtual void SetInputDeviceSettings(const std::string& localUserId, const std::optional<std::string>& realDeviceId,
                                      bool platformAEC, ResultCallback done) = 0;
  virtual void SetOutputDeviceSettings(const std::string& localUserId, const std::optional<std::string>& realDeviceId,
                                       ResultCallback done) = 0;
  // A query fills the list that the count and copy calls read once its completion ran.
  virtual void QueryInputDevicesInformation(ResultCallback done) = 0;
  virtual void QueryOutputDevicesInformation(ResultCallback done) = 0;
  virtual uint32_t GetInputDevicesCount() const = 0;
  virtual uint32_t GetOutputDevicesCount() const = 0;
  virtual std::optional<AudioDeviceInfo> CopyInputDeviceInformationByIndex(uint32_t deviceIndex) const = 0;
  virtual std::optional<AudioDeviceInfo> CopyOutputDeviceInformationByIndex(uint32_t deviceIndex) const = 0;
  virtual NotificationId AddNotifyParticipantUpdated(const std::string& localUserId, const std::string& roomName,
                                                     std::function<void(const ParticipantUpdatedInfo&)> handler) = 0;
  virtual void RemoveNotifyParticipantUpdated(NotificationId id) = 0;
};

class IRtcInterface {
 public:
  virtual ~IRtcInterface() = default;
  virtual IRtcAudioInterface& GetAudioInterface() = 0;
  // Known settings: "DisableEchoCancelation", "DisableNoiseSupression",
  // "DisableAutoGainControl" ("True"/"False"). Raises VoicePlatformError for others.
  virtual void SetSetting(const std::string& settingName, const std::string& settingValue) = 0;
  // The room was lost for good (InvalidAuth: the token is no longer let in). A connection
  // that drops is re-established inside the platform and reported to nobody.
  virtual NotificationId AddNotifyDisconnected(const std::string& localUserId, const std::string& roomName,
                                               std::function<void(const DisconnectedInfo&)> handler) = 0;
  virtual void RemoveNotifyDisconnected(NotificationId id) = 0;
  virtual NotificationId AddNotifyParticipantStatusChanged(
      const std::string& localUserId, const std::string& roomName,
      std::function<void(const ParticipantStatusInfo&)> handler) = 0;
  virtual void RemoveNotifyParticipantStatusChanged(NotificationId id) = 0;
  // A join that is left (or joined again) before it completes never completes.
  virtual void JoinRoom(const JoinRoomOptions& options, ResultCallback done) = 0;
  virtual void LeaveRoom(const std::string& localUserId, const std::string& roomName, ResultCallback done) = 0;
};

class IConnectInterface {
 public:
  virtual ~IConnectInterface() = default;
  // Makes the device identity that device-token sign-in needs (Success also when it exists).
  virtual void CreateDeviceId(const std::string& deviceModel, ResultCallback done) = 0;
};

class IVoicePlatform {
 public:
  virtual ~IVoicePlatform() = default;
  // The platform is initialised and its interfaces may be used.
  virtual bool HasPlatformInterface() const = 0;
  virtual IConnectInterface& GetConnectInterface() = 0;
  virtual IRtcInterface& GetRTCInterface() = 0;
  // Device-token sign-in; NotFound until CreateDeviceId made the device identity.
  virtual void StartConnectLoginWithDeviceToken(const std::string& displayName,
                                                std::function<void(const LoginResult&)> done) = 0;
  // The signed-in product user id, if any.
  virtual std::optional<std::string> GetLocalUserId() const = 0;
  virtual void Tick() = 0;
};

}  // namespace kvo::voice
