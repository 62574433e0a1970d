#pragma once
// The game server as the control plane of voice chat (command 115): the product user id each
// character registered, one voice room per map and zone whose entry takes a live token,
// grants with a fresh token each, membership and microphone relays to a room's players,
// abuse reports, and rooms emptied and tokens rotated as players leave. Event-loop thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ServerLog.h"
#include "voiceplane/VoiceRoomService.h"
#include "wire/Bytes.h"
#include "wire/myReader.h"

namespace kvo::server {

class VoiceControl {
 public:
  // Sends a voice payload (sub-type byte first) to the character's client.
  using Send = std::function<void(int32_t charId, const ByteArray& payload)>;

  static constexpr size_t kRoomCapacity = 50;
  static constexpr size_t kMaxPendingGrants = 256;
  static constexpr size_t kMaxPuid = 64;
  static constexpr size_t kMaxReportNote = 200;

  // service null: this server has no voice (every join is denied with "voice off").
  VoiceControl(VoiceRoomService* service, const ServerLog& log, Send send);

  // One 115 message from a character on (mapId, zone). Raises StreamError when cut short.
  void onMessage(int32_t charId, int mapId, int zone, myReader& in);
  // One 115 message from a player with no character on a map yet (the client registers right
  // after its login request): the answer to a registration, nothing for the rest. Rooms
  // come with the registration a client repeats before each join.
  static std::optional<ByteArray> answerBeforeGame(myReader& in);
  // The character changed map or zone, or left the game: it leaves its room.
  void playerMoved(int32_t charId) { leaveRoom(charId); }
  void playerGone(int32_t charId);
  // Finishes the grants whose tokens the voice server now lets in.
  void poll();

  static std::string roomName(int mapId, int zone);
  // For the state dump and tests.
  std::optional<std::string> roomOf(int32_t charId) const;
  std::vector<int32_t> membersOf(const std::string& room) const;

 private:
  struct Member {
    std::string puid;
    std::string token;
    int8_t mic = 0;
    bool granted = false;  // its grant went out; it is announced to the room
  };
  struct Room {
    std::map<int32_t, Member> members;
  };
  struct PendingGrant {
    int32_t charId;
    std::string room;
    std::string token;
  };

  void onRegister(int32_t charId, myReader& in);
  void onJoin(int32_t charId, int mapId, int zone);
  void onTest(int32_t charId);
  void onMicState(int32_t charId, myReader& in);
  void onReport(int32_t charId, myReader& in);
  void deny(int32_t charId, int8_t reason);
  void grant(int32_t charId, const std::string& room, Member& member);
  void leaveRoom(int32_t charId);
  void kick(int32_t charId);
  void updateTokens(const std::string& room, uint64_t requestId);
  void toRoom(const Room& room, const ByteArray& payload, std::optional<int32_t> except = std::nullopt);
  Member* memberOf(int32_t charId);

  VoiceRoomService* service_;
  const ServerLog& log_;
  Send send_;
  std::map<int32_t, std::string> puids_;
  std::map<std::string, Room> rooms_;
  std::map<int32_t, std::string> roomOf_;
  std::map<uint64_t, PendingGrant> pending_;
  uint64_t nextRequest_ = 1;
};

}  // namespace kvo::server
