#pragma once
// The voice platform on our voice server (murmurd): each room is a channel of the server
// named by the room, entered with the grant's token over the TLS control channel of the
// grant's base URL (see voice/murmur/VoiceServerUrl.h for its form); voice travels inside
// that channel. The product user id is the user name, so members map to ids by name.
#include <map>
#include <memory>
#include <string>

#include "voice/murmur/ControlChannel.h"
#include "voice/platform/MurmurRoomConnection.h"
#include "voice/platform/VoicePlatformBase.h"

namespace kvo::voice {

class MurmurVoicePlatform : public VoicePlatformBase {
 public:
  // identityFile keeps the device's identity; extraCaFile is trusted besides the system's
  // CAs for servers whose base URL pins no certificate.
  MurmurVoicePlatform(std::string identityFile, IVoiceMedia& media, murmur::ControlChannelOptions options = {},
                      MsClock nowMs = {});
  ~MurmurVoicePlatform() override;

 protected:
  void joinServerRoom(const JoinRoomOptions& options, ResultCallback done) override;
  void leaveServerRoom(const std::string& roomName) override;
  void sendServerFrame(const std::string& roomName, const EncodedFrame& frame) override;
  void tickServer() override;

 private:
  struct Room {
    uint64_t serial = 0;
    std::unique_ptr<MurmurRoomConnection> connection;
  };
  murmur::ControlChannelOptions options_;
  std::map<std::string, Room> rooms_;
  uint64_t nextSerial_ = 1;
};

}  // namespace kvo::voice
