#pragma once
// One signed-in session on a voice server, driven from its owner's thread by poll(): sends
// Version and Authenticate at once, keeps the server's channel and user tables, pings every
// 15 s, and ends the connection when the server is silent for 30 s. Frames of unknown types
// are skipped; a payload that does not parse ends the session.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "voice/murmur/Control.pb.h"
#include "voice/murmur/ControlChannel.h"
#include "voice/murmur/VoicePacket.h"

namespace kvo::murmur {

struct Credentials {
  std::string username;
  std::string password;
  std::vector<std::string> tokens;
};

struct ChannelInfo {
  uint32_t id = 0;
  uint32_t parent = 0;
  std::string name;
};

struct UserInfo {
  uint32_t session = 0;
  std::string name;
  uint32_t channel = 0;
  bool selfMute = false;
};

inline constexpr int64_t kPingIntervalMs = 15000;
inline constexpr int64_t kSilenceLimitMs = 30000;

class ServerSession {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void onSynced() {}
    virtual void onChannel(const ChannelInfo&) {}
    virtual void onChannelRemoved(const ChannelInfo&) {}
    // before is null for a user not seen until now.
    virtual void onUser(const UserInfo& now, const UserInfo* before) { (void)now, (void)before; }
    virtual void onUserRemoved(const UserInfo&) {}
    virtual void onPermissionDenied(const pb::PermissionDenied&) {}
    virtual void onAcl(const pb::ACL&) {}
    virtual void onVoice(const IncomingVoice&) {}
    // The session is over: refused (rejectType set) or the connection ended.
    virtual void onClosed(const std::string& reason, std::optional<uint32_t> rejectType) {
      (void)reason, (void)rejectType;
    }
  };

  ServerSession(const VoiceServerAddress& address, const ControlChannelOptions& options, Credentials credentials,
                Listener& listener, int64_t nowMs);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Handles what arrived and pings when due. Listener calls run inside it.
  void poll(int64_t nowMs);
  // Waits up to timeoutMs for something to arrive (for blocking callers); then poll().
  bool waitForActivity(int timeoutMs) { return channel_.waitForEvent(timeoutMs); }

  bool synced() const { return synced_; }
  bool closed() const { return closed_; }
  uint32_t ownSession() const { return ownSession_; }
  const std::map<uint32_t, ChannelInfo>& channels() const { return channels_; }
  const std::map<uint32_t, UserInfo>& users() const { return users_; }
  std::optional<uint32_t> findChannel(uint32_t parent, const std::string& name) const;
  const UserInfo* ownUser() const;

  void moveTo(uint32_t channelId);
  void setSelfMute(bool muted);
  // Replaces the access tokens the server checks ACL groups "#TOKEN" against.
  void setTokens(const std::vector<std::string>& tokens);
  void sendVoice(const OutgoingVoice& voice);
  void send(ControlType type, const google::protobuf::MessageLite& message) { channel_.send(type, message); }
  void close() { channel_.close(); }

 private:
  void handle(const ControlFrame& frame);
  void finish(const std::string& reason, std::optional<uint32_t> rejectType);
  template <typename M>
  bool parse(const ControlFrame& frame, M& message);
  void onUserState(const pb::UserState& state);

  ControlChannel channel_;
  Credentials credentials_;
  Listener& listener_;
  bool synced_ = false;
  bool closed_ = false;
  uint32_t ownSession_ = 0;
  int64_t lastPingMs_;
  int64_t lastHeardMs_;
  std::map<uint32_t, ChannelInfo> channels_;
  std::map<uint32_t, UserInfo> users_;
};

}  // namespace kvo::murmur
