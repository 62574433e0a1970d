// Voice control messages (command 115) both ways: the client's handling of what the server
// sends, and the server's handling of what a client sends, each fed the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "voice/VoiceBootstrap.h"
#include "voiceplane/VoiceControl.h"
#include "wire/Bytes.h"

namespace {

using namespace kvo;

class QuietGame : public IVoiceGame {
 public:
  bool isConnected() const override { return true; }
  void sendMessage(Message) override {}
  void startOKDlg(const std::string&) override {}
  void addInfo(const std::string&) override {}
  bool inGameScreen() const override { return true; }
  int mapID() const override { return 1; }
  int zoneID() const override { return 0; }
  std::string platformName() const override { return "Linux"; }
  std::string deviceName() const override { return "fuzz"; }
  std::string deviceModel() const override { return "fuzz"; }
  float masterVolume() const override { return 1; }
  void setMasterVolume(float) override {}
  void log(const std::string&) override {}
  void logWarning(const std::string&) override {}
};

class QuietHooks : public IVoiceRoomHooks {
 public:
  void onJoinFailed(const std::string&) override {}
  void onDeny(int8_t) override {}
};

class InstantRooms : public server::VoiceRoomService {
 public:
  bool available() const override { return true; }
  std::string baseUrl() const override { return "voice+tls://127.0.0.1:1"; }
  void setRoomTokens(uint64_t id, const std::string&, std::vector<std::string>) override {
    if (id) done_.emplace_back(id, true);
  }
  std::vector<std::pair<uint64_t, bool>> takeDone() override {
    std::vector<std::pair<uint64_t, bool>> d;
    d.swap(done_);
    return d;
  }

 private:
  std::vector<std::pair<uint64_t, bool>> done_;
};

struct Client {
  QuietGame game;
  QuietHooks hooks;
  // No platform: grants wait for one that never comes, as on a device without voice.
  VoiceBootstrap boot{game, hooks, [] { return std::unique_ptr<voice::IVoicePlatform>(); }};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Client client;
  static server::ServerLog log;
  static InstantRooms rooms;
  static server::VoiceControl control(&rooms, log, [](int32_t, const ByteArray&) {});
  const ByteArray bytes(data, data + size);

  Message toClient(static_cast<int8_t>(115), bytes);
  client.boot.net().onServerVoice(toClient);

  // The first byte picks the sender; the server stops a cut message with StreamError.
  const int32_t sender = size > 0 ? data[0] % 4 : 0;
  myReader in(bytes);
  try {
    control.onMessage(sender, 1, sender % 2, in);
    control.poll();
  } catch (const StreamError&) {
  }
  return 0;
}
