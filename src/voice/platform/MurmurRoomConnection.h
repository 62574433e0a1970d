#pragma once
// One voice room on the voice server: signs in with the product user id as the user name
// and the room token, moves into the room's channel, tells who is in it, relays voice, and
// comes back by itself after the connection drops (signing in again with the token it holds
// and moving back). A refused move means the token is not let in: InvalidAuth.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "voice/murmur/ServerSession.h"
#include "voice/platform/IVoiceMedia.h"
#include "voice/platform/VoiceResult.h"

namespace kvo::voice {

inline constexpr int64_t kFirstReconnectDelayMs = 500;
inline constexpr int64_t kMaxReconnectDelayMs = 10000;

class MurmurRoomConnection : private murmur::ServerSession::Listener {
 public:
  struct Events {
    std::function<void(VoiceResult)> joined;  // the first join's result, once
    std::function<void(VoiceResult)> lost;    // the room is lost for good after it was joined
    std::function<void(const std::string&)> participantJoined;
    std::function<void(const std::string&)> participantLeft;
    std::function<void(const std::string&, const EncodedFrame&)> voice;
  };

  MurmurRoomConnection(murmur::VoiceServerAddress address, murmur::ControlChannelOptions options,
                       std::string userName, std::string token, std::string roomName, Events events, int64_t nowMs);
  ~MurmurRoomConnection() override;

  void poll(int64_t nowMs);
  void send(const EncodedFrame& frame);
  bool inRoom() const { return state_ == State::InRoom; }
  // Gives the connection up; no event follows.
  void close();

 private:
  enum class State { Connecting, Moving, InRoom, WaitingToReconnect, Done };

  void connect(int64_t nowMs);
  void dropSession(int64_t nowMs);
  void fail(VoiceResult result);
  void failLater(VoiceResult result) { failure_ = result; }
  void enteredRoom();
  void requestMove();
  std::optional<std::string> memberName(const murmur::UserInfo& user) const;
  void announceMembers();
  void onSynced() override;
  void onUser(const murmur::UserInfo& now, const murmur::UserInfo* before) override;
  void onUserRemoved(const murmur::UserInfo& user) override;
  void onChannel(const murmur::ChannelInfo& channel) override;
  void onPermissionDenied(const murmur::pb::PermissionDenied& denied) override;
  void onVoice(const murmur::IncomingVoice& voice) override;
  void onClosed(const std::string& reason, std::optional<uint32_t> rejectType) override;

  const murmur::VoiceServerAddress address_;
  const murmur::ControlChannelOptions options_;
  const std::string userName_;
  const std::string token_;
  const std::string roomName_;
  Events events_;
  std::unique_ptr<murmur::ServerSession> session_;
  State state_ = State::Connecting;
  bool everJoined_ = false;
  bool closedByServer_ = false;
  std::optional<uint32_t> rejectType_;
  std::optional<VoiceResult> failure_;  // decided inside a session call, acted on after it
  std::optional<uint32_t> channel_;
  std::set<std::string> members_;
  int64_t reconnectDelayMs_ = kFirstReconnectDelayMs;
  int64_t reconnectAtMs_ = 0;
  uint64_t sequence_ = 0;
  int64_t nowMs_ = 0;
  int64_t moveSentAtMs_ = 0;
};

// A move the server did not answer (a rate limit drops requests silently) is sent again.
inline constexpr int64_t kMoveResendMs = 2000;

}  // namespace kvo::voice
