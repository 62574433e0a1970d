#pragma once
// What every voice platform of ours shares: device sign-in, settings, notifications, the
// audio settings of each room's participants, devices through the audio engine, the echo
// room (the player's own frames played back through the decoder), and the per-frame tick
// that runs every completion. A subclass carries the rooms that live on a voice server.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "voice/platform/DeviceIdentity.h"
#include "voice/platform/IVoiceMedia.h"
#include "voice/platform/IVoicePlatform.h"

namespace kvo::voice {

using MsClock = std::function<int64_t()>;
MsClock steadyMsClock();

// A participant stops speaking after this long without a frame.
inline constexpr int64_t kSpeakingHoldMs = 400;
// While a participant keeps speaking the notification comes again this often.
inline constexpr int64_t kSpeakingRepeatMs = 200;
inline constexpr float kNominalVolume = 50.0f;

class VoicePlatformBase : public IVoicePlatform,
                          private IConnectInterface,
                          private IRtcInterface,
                          private IRtcAudioInterface {
 public:
  VoicePlatformBase(std::string identityFile, IVoiceMedia& media, MsClock nowMs);
  ~VoicePlatformBase() override;

  bool HasPlatformInterface() const override { return true; }
  IConnectInterface& GetConnectInterface() override { return *this; }
  IRtcInterface& GetRTCInterface() override { return *this; }
  void StartConnectLoginWithDeviceToken(const std::string& displayName,
                                        std::function<void(const LoginResult&)> done) override;
  std::optional<std::string> GetLocalUserId() const override { return localUserId_; }
  void Tick() override;

  // For tests and the state dump: the rooms joined now, and a setting's value.
  std::vector<std::string> joinedRooms() const;
  std::string setting(const std::string& name) const;

 protected:
  // A room on the voice server. done must run from tickServer(), never inside the call.
  virtual void joinServerRoom(const JoinRoomOptions& options, ResultCallback done) = 0;
  virtual void leaveServerRoom(const std::string& roomName) = 0;
  virtual void sendServerFrame(const std::string& roomName, const EncodedFrame& frame) = 0;
  virtual void tickServer() = 0;

  // What a server room reports back.
  void participantJoined(const std::string& roomName, const std::string& participantId);
  void participantLeft(const std::string& roomName, const std::string& participantId);
  void voiceArrived(const std::string& roomName, const std::string& participantId, const EncodedFrame& frame);
  // The room is gone for good; its disconnect notifications run with result.
  void roomLost(const std::string& roomName, VoiceResult result);

  int64_t now() const { return nowMs_(); }
  void post(std::function<void()> completion);

 private:
  struct Participant {
    float volume = kNominalVolume;
    bool receiving = true;
    bool talking = false;   // frames come, the last one did not end the transmission
    int64_t lastVoiceMs = 0;
    bool speaking = false;  // as last notified
    int64_t notifiedMs = 0;
  };
  struct Room {
    uint64_t serial = 0;  // tells a join apart from a later one of the same name
    bool echo = false;
    bool joined = false;
    bool sending = false;
    Participant self;  // the local speaker, for the speaking notification
    std::map<std::string, Participant> participants;
  };
  template <typename Info>
  struct Handler {
    std::string roomName;
    std::function<void(const Info&)> handler;
  };

  // IConnectInterface
  void CreateDeviceId(const std::string& deviceModel, ResultCallback done) override;
  // IRtcInterface
  IRtcAudioInterface& GetAudioInterface() override { return *this; }
  void SetSetting(const std::string& settingName, const std::string& settingValue) override;
  NotificationId AddNotifyDisconnected(const std::string& localUserId, const std::string& roomName,
                                       std::function<void(const DisconnectedInfo&)> handler) override;
  void RemoveNotifyDisconnected(NotificationId id) override;
  NotificationId AddNotifyParticipantStatusChanged(const std::string& localUserId, const std::string& roomName,
                                                   std::function<void(const ParticipantStatusInfo&)> handler) override;
  void RemoveNotifyParticipantStatusChanged(NotificationId id) override;
  void JoinRoom(const JoinRoomOptions& options, ResultCallback done) override;
  void LeaveRoom(const std::string& localUserId, const std::string& roomName, ResultCallback done) override;
  // IRtcAudioInterface
  void UpdateSending(const std::string& localUserId, const std::string& roomName, AudioStatus status,
                     ResultCallback done) override;
  void UpdateReceiving(const std::string& localUserId, const std::string& roomName, const std::string& participantId,
                       bool audioEnabled, ResultCallback done) override;
  void UpdateParticipantVolume(const std::string& localUserId, const std::string& roomName,
                               const std::string& participantId, float volume, ResultCallback done) override;
  void SetAudioInputSettings(const std::string& localUserId, const std::optional<std::string>& deviceId, float volume,
                             bool platformAEC) override;
  void SetAudioOutputSettings(const std::string& localUserId, const std::optional<std::string>& deviceId,
                              float volume) override;
  void SetInputDeviceSettings(const std::string& localUserId, const std::optional<std::string>& realDeviceId,
                              bool platformAEC, ResultCallback done) override;
  void SetOutputDeviceSettings(const std::string& localUserId, const std::optional<std::string>& realDeviceId,
                               ResultCallback done) override;
  void QueryInputDevicesInformation(ResultCallback done) override;
  void QueryOutputDevicesInformation(ResultCallback done) override;
  uint32_t GetInputDevicesCount() const override { return static_cast<uint32_t>(inputs_.size()); }
  uint32_t GetOutputDevicesCount() const override { return static_cast<uint32_t>(outputs_.size()); }
  std::optional<AudioDeviceInfo> CopyInputDeviceInformationByIndex(uint32_t deviceIndex) const override;
  std::optional<AudioDeviceInfo> CopyOutputDeviceInformationByIndex(uint32_t deviceIndex) const override;
  NotificationId AddNotifyParticipantUpdated(const std::string& localUserId, const std::string& roomName,
                                             std::function<void(const ParticipantUpdatedInfo&)> handler) override;
  void RemoveNotifyParticipantUpdated(NotificationId id) override;

  bool isLocalUser(const std::string& localUserId) const { return localUserId_ && *localUserId_ == localUserId; }
  // The participant's settings in a joined room, or null.
  Participant* participant(const std::string& roomName, const std::string& participantId);
  void finish(ResultCallback done, VoiceResult result);
  void pumpCapture();
  // Speaking is frames that carry speech; it is notified when it starts and ends, and again
  // every kSpeakingRepeatMs while it lasts.
  void updateSpeakers();
  void updateSpeaking(const std::string& roomName, const std::string& participantId, Participant& p, bool speaking);
  void updateCapturing();
  template <typename Info>
  void notify(const std::map<NotificationId, Handler<Info>>& handlers, const Info& info);

  DeviceIdentity identity_;
  IVoiceMedia& media_;
  MsClock nowMs_;
  std::optional<std::string> localUserId_;
  std::map<std::string, std::string> settings_;
  std::map<std::string, Room> rooms_;
  uint64_t nextRoomSerial_ = 1;
  std::vector<AudioDeviceInfo> inputs_;
  std::vector<AudioDeviceInfo> outputs_;
  NotificationId nextNotification_ = 1;
  std::map<NotificationId, Handler<DisconnectedInfo>> onDisconnected_;
  std::map<NotificationId, Handler<ParticipantStatusInfo>> onStatus_;
  std::map<NotificationId, Handler<ParticipantUpdatedInfo>> onUpdated_;
  std::vector<std::function<void()>> completions_;
  bool capturing_ = false;
};

}  // namespace kvo::voice
