#pragma once
// Test helpers around a voice server: one murmurd per test program, and a plain signed-in
// session that records what the server told it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "voice/murmur/ServerSession.h"
#include "voice/murmur/VoiceServerProcess.h"

namespace kvo::test {

int64_t steadyNowMs();

// The test program's voice server, started on first use; fails the test with the reason
// when murmurd cannot start.
murmur::VoiceServerProcess& sharedVoiceServer();

class MurmurProbe : public murmur::ServerSession::Listener {
 public:
  MurmurProbe(const murmur::VoiceServerAddress& address, const std::string& name, std::vector<std::string> tokens = {},
              const murmur::ControlChannelOptions& options = {});

  // Polls until pred holds or timeoutMs pass (real time; a deadline only against a hang).
  bool pollUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
  bool waitSynced(int timeoutMs = 10000) { return pollUntil([this] { return session->synced(); }, timeoutMs); }
  // Moves into the channel; true once the server shows us there.
  bool moveInto(uint32_t channelId, int timeoutMs = 10000);

  std::unique_ptr<murmur::ServerSession> session;
  std::vector<murmur::pb::PermissionDenied> denied;
  std::vector<murmur::IncomingVoice> voices;
  std::optional<std::string> closedReason;
  std::optional<uint32_t> rejectType;

 private:
  void onPermissionDenied(const murmur::pb::PermissionDenied& d) override { denied.push_back(d); }
  void onVoice(const murmur::IncomingVoice& v) override { voices.push_back(v); }
  void onClosed(const std::string& reason, std::optional<uint32_t> reject) override {
    closedReason = reason;
    rejectType = reject;
  }
};

}  // namespace kvo::test
