#pragma once
// The game server's SuperUser connection to its voice server, on a thread of its own so the
// event loop never waits for the voice server: room changes queue up, run in order (the
// latest token set of a room wins), and report back; a lost connection is made again at the
// next change, with the root channel's "no talking" entry put back each time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ServerLog.h"
#include "voiceplane/VoiceRoomService.h"
#include "voice/murmur/ControlChannel.h"
#include "voice/murmur/VoiceServerUrl.h"

namespace kvo::murmur {
class VoiceAdmin;
}

namespace kvo::server {

class VoiceServerLink : public VoiceRoomService {
 public:
  VoiceServerLink(murmur::VoiceServerAddress address, std::string superUserPassword, const ServerLog& log,
                  murmur::ControlChannelOptions options = {});
  ~VoiceServerLink() override;

  bool available() const override { return up_; }
  std::string baseUrl() const override { return murmur::formatVoiceServerUrl(address_); }
  void setRoomTokens(uint64_t requestId, const std::string& room, std::vector<std::string> tokens) override;
  std::vector<std::pair<uint64_t, bool>> takeDone() override;

 private:
  struct Change {
    std::vector<uint64_t> requests;
    std::vector<std::string> tokens;
  };
  void run();
  bool apply(const std::string& room, const std::vector<std::string>& tokens);
  bool ensureConnected();

  const murmur::VoiceServerAddress address_;
  const std::string password_;
  const ServerLog& log_;
  const murmur::ControlChannelOptions options_;
  std::unique_ptr<murmur::VoiceAdmin> admin_;  // worker thread only
  std::map<std::string, uint32_t> channels_;   // worker thread only

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::string> order_;        // rooms with a change waiting, oldest first
  std::map<std::string, Change> waiting_;
  std::vector<std::pair<uint64_t, bool>> done_;
  bool stopping_ = false;
  std::atomic<bool> up_{true};  // optimistic until a connection fails
  std::thread worker_;
};

}  // namespace kvo::server
