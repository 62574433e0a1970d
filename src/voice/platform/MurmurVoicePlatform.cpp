/*
 * Runs each joined room over its own MurmurRoomConnection and passes what the connections report
 * on to VoicePlatformBase. tickServer polls the connections; their events are posted to the base's
 * queue and run later in the same Tick, once the polling loop is over.
 */
#include "voice/platform/MurmurVoicePlatform.h"

#include <vector>

namespace kvo::voice {

MurmurVoicePlatform::MurmurVoicePlatform(std::string identityFile, IVoiceMedia& media,
                                         murmur::ControlChannelOptions options, MsClock nowMs)
    : VoicePlatformBase(std::move(identityFile), media, std::move(nowMs)), options_(std::move(options)) {}

MurmurVoicePlatform::~MurmurVoicePlatform() = default;

void MurmurVoicePlatform::joinServerRoom(const JoinRoomOptions& options, ResultCallback done) {
  const auto address = murmur::parseVoiceServerUrl(options.clientBaseUrl);
  if (!address) {
    post([done] { done(VoiceResult::InvalidParameters); });
    return;
  }
  const std::string room = options.roomName;
  // Tells this join apart from a later one of the same room name. If serial 1 is lost, but the
  // room was left and joined again as serial 2 before the posted event runs, the event finds 2 and
  // does nothing.
  const uint64_t serial = nextSerial_++;
  // What the connection reports is posted, so it reaches the caller after the connection's
  // own call has returned (a completion may leave the room and end the connection).
  MurmurRoomConnection::Events events;
  events.joined = [this, done](VoiceResult result) {
    post([done, result] { done(result); });
  };
  events.lost = [this, room, serial](VoiceResult result) {
    post([this, room, serial, result] {
      auto it = rooms_.find(room);
      if (it == rooms_.end() || it->second.serial != serial) return;  // left or joined anew since
      // Our entry goes first, because a handler told by roomLost may join the room again.
      rooms_.erase(it);
      roomLost(room, result);
    });
  };
  events.participantJoined = [this, room](const std::string& id) { post([this, room, id] { participantJoined(room, id); }); };
  events.participantLeft = [this, room](const std::string& id) { post([this, room, id] { participantLeft(room, id); }); };
  events.voice = [this, room](const std::string& id, const EncodedFrame& frame) {
    post([this, room, id, frame] { voiceArrived(room, id, frame); });
  };
  rooms_[room] = {serial, std::make_unique<MurmurRoomConnection>(*address, options_, options.localUserId,
                                                                 options.participantToken, room, std::move(events), now())};
}

// Destroying the connection closes it and waits for its threads; no event follows from it.
void MurmurVoicePlatform::leaveServerRoom(const std::string& roomName) { rooms_.erase(roomName); }

void MurmurVoicePlatform::sendServerFrame(const std::string& roomName, const EncodedFrame& frame) {
  if (auto it = rooms_.find(roomName); it != rooms_.end()) it->second.connection->send(frame);
}

void MurmurVoicePlatform::tickServer() {
  const int64_t t = now();
  // The loop relies on no event changing rooms_ while it runs, which posting ensures.
  for (auto& [name, room] : rooms_) room.connection->poll(t);
}

}  // namespace kvo::voice
