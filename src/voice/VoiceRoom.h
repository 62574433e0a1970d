#pragma once
// Membership of one voice room at a time: a grant from the game server becomes a room on
// the voice platform, the member table (char id to product user id and microphone state)
// follows what the server announces, and leave() ends the room or abandons a join. Every
// join start and every leave raises the generation, which supersedes an older join.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "voice/VoiceMixer.h"
#include "voice/platform/IVoicePlatform.h"

namespace kvo {

class EosAuth;
class IVoiceGame;
class IVoiceRoomHooks;
class VoiceBootstrap;
class VoiceNet;

class VoiceRoom : public VoiceMixer::Room {
 public:
  static constexpr float READY_WAIT_S = 10.0f;
  static constexpr float JOIN_WAIT_S = 15.0f;
  static constexpr int MAX_AUTH_RETRY = 3;

  VoiceRoom(VoiceBootstrap& boot, EosAuth& auth, VoiceNet& net, IVoiceGame& game, IVoiceRoomHooks& hooks)
      : boot_(boot), auth_(auth), net_(net), game_(game), hooks_(hooks) {}

  void onJoinOk(const std::string& rid, const std::string& baseUrl, const std::string& token, bool hardMuted);
  // Does not send T_LEAVE: callers tell the server when it must know.
  void leave();
  void onKicked();

  void setMember(int32_t charId, const std::string& puid);
  void removeMember(int32_t charId, const std::string& puid);
  void setMemberMicState(int32_t charId, int8_t state);
  int8_t memberMicState(int32_t charId) const;
  bool hasMember(int32_t charId) const;
  // The member's product user id; empty when none.
  std::string puidOf(int32_t charId) const override;
  std::vector<int32_t> memberCharIds() const override;

  bool inRoom() const override { return !roomId.empty(); }
  bool isTesting() const override { return IsTesting; }
  bool isJoining() const { return joining; }

  std::string roomId;
  std::string pendingRoomId;
  bool joining = false;
  int joinGen = 0;
  int authRetryCount = 0;
  bool IsTesting = false;
  voice::NotificationId notifyDisconnected = 0;
  voice::NotificationId notifyParticipant = 0;

 private:
  class JoinRoutine;
  friend class JoinRoutine;

  void leaveRoomOnSdk(const std::string& rid);
  void applyRtcGlobalSettings(voice::IRtcInterface& rtc);
  void registerNotifies(voice::IRtcInterface& rtc, const std::string& local, const std::string& rid);
  void onDisconnected(const voice::DisconnectedInfo& info);
  void joined(const std::string& local);
  void joinFailed(voice::VoiceResult result);

  VoiceBootstrap& boot_;
  EosAuth& auth_;
  VoiceNet& net_;
  IVoiceGame& game_;
  IVoiceRoomHooks& hooks_;
  voice::IRtcInterface* rtcIface_ = nullptr;  // taken when a join starts

  mutable std::mutex memberLock;
  std::map<int32_t, std::string> memberPuidByChar;
  std::map<int32_t, int8_t> memberMicStateByChar;
};

}  // namespace kvo
