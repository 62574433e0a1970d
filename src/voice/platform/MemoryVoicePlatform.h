#pragma once
// An in-memory voice service and the platform on it, for tests of the voice classes: rooms
// let in the holders of their tokens, members see each other and hear each other's frames,
// and the service can go away and come back (members then sign in again by themselves, and
// one whose token is no longer let in loses the room with InvalidAuth), as on the server.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "voice/platform/VoicePlatformBase.h"

namespace kvo::voice {

class MemoryVoicePlatform;

class MemoryVoiceService {
 public:
  static constexpr const char* kBaseUrl = "memory://voice";

  void setRoomTokens(const std::string& roomName, std::vector<std::string> tokens);
  void setReachable(bool reachable);
  bool reachable() const { return reachable_; }
  std::vector<std::string> membersOf(const std::string& roomName) const;

 private:
  friend class MemoryVoicePlatform;
  struct Member {
    MemoryVoicePlatform* platform;
    std::string userId;
  };
  VoiceResult enter(MemoryVoicePlatform& platform, const std::string& userId, const std::string& roomName,
                    const std::string& token);
  void exit(MemoryVoicePlatform& platform, const std::string& roomName);
  void relay(MemoryVoicePlatform& from, const std::string& roomName, const EncodedFrame& frame);
  void detach(MemoryVoicePlatform& platform);

  bool reachable_ = true;
  std::map<std::string, std::set<std::string>> tokens_;
  std::map<std::string, std::vector<Member>> members_;
  std::set<MemoryVoicePlatform*> platforms_;
};

class MemoryVoicePlatform : public VoicePlatformBase {
 public:
  MemoryVoicePlatform(MemoryVoiceService& service, std::string identityFile, IVoiceMedia& media, MsClock nowMs = {});
  ~MemoryVoicePlatform() override;

 protected:
  void joinServerRoom(const JoinRoomOptions& options, ResultCallback done) override;
  void leaveServerRoom(const std::string& roomName) override;
  void sendServerFrame(const std::string& roomName, const EncodedFrame& frame) override;
  void tickServer() override;

 private:
  friend class MemoryVoiceService;
  struct Membership {
    std::string token;
    bool connected = false;
    ResultCallback pendingJoin;
  };
  void deliver(std::function<void()> event) { inbox_.push_back(std::move(event)); }
  void connectionLost();

  MemoryVoiceService& service_;
  std::map<std::string, Membership> rooms_;
  std::vector<std::function<void()>> inbox_;
};

}  // namespace kvo::voice
