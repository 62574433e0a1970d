#pragma once
// The game server's SuperUser connection to its voice server: permanent room channels under
// the root channel, each letting in only the holders of its live tokens ("#TOKEN" groups),
// and no talking in the root channel where clients first land. Calls block until the server
// confirms or the time runs out (VoiceAdminError); run them off any latency-bound loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "voice/murmur/ServerSession.h"

namespace kvo::murmur {

class VoiceAdminError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VoiceAdmin : private ServerSession::Listener {
 public:
  VoiceAdmin(VoiceServerAddress address, std::string superUserPassword, ControlChannelOptions options = {});
  ~VoiceAdmin() override;

  // Signs in as SuperUser and waits for the server's tables.
  void connect(int timeoutMs = 10000);
  bool connected() const { return session_ && session_->synced(); }
  // Handles what arrived and keeps the connection alive; call now and then between requests.
  void keepAlive();

  // The permanent channel of that name under the root, made when missing; a new one lets
  // nobody in until setRoomTokens.
  uint32_t ensureRoomChannel(const std::string& name, int timeoutMs = 10000);
  std::optional<uint32_t> findRoomChannel(const std::string& name) const;
  // Replaces the channel's ACL: @all may not enter or speak, each token's group may.
  void setRoomTokens(uint32_t channelId, const std::vector<std::string>& tokens, int timeoutMs = 10000);
  // The channel's ACL entries as the server now holds them.
  pb::ACL queryAcl(uint32_t channelId, int timeoutMs = 10000);
  // Adds "@all may not speak" to the root channel, keeping its other entries.
  void denySpeakInRoot(int timeoutMs = 10000);
  void removeChannel(uint32_t channelId, int timeoutMs = 10000);
  // Names of the users now in the channel, after handling what arrived.
  std::vector<std::string> usersIn(uint32_t channelId);

 private:
  void onAcl(const pb::ACL& acl) override;
  void onPermissionDenied(const pb::PermissionDenied& denied) override;
  void onClosed(const std::string& reason, std::optional<uint32_t> rejectType) override;
  void waitFor(const std::function<bool()>& done, int timeoutMs, const std::string& what);
  ServerSession& session();

  VoiceServerAddress address_;
  std::string password_;
  ControlChannelOptions options_;
  std::unique_ptr<ServerSession> session_;
  std::string closedReason_;
  std::optional<pb::ACL> lastAcl_;
  std::optional<pb::PermissionDenied> lastDenied_;
};

}  // namespace kvo::murmur
