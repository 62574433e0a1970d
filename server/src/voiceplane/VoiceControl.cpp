/*
 * Runs voice chat for the game server: a client registers an id, asks to join the room of its map
 * and zone, and is told who is in it. A join takes two steps: onJoin issues a token and queues it
 * with the voice room service, and poll sends the grant once the service reports the token set
 * applied. Until then the member holds a place but is not shown to the others. roomOf_ and rooms_
 * must agree on who is where, so every way out goes through leaveRoom.
 */
#include "voiceplane/VoiceControl.h"

#include <algorithm>
#include <cctype>

#include "net/HexText.h"
#include "wire/messages/Voice.h"

namespace kvo::server {

namespace v = messages::voice;

namespace {

template <typename T>
ByteArray payloadOf(int8_t type, const T& message) {
  myWriter w;
  w.writeByte(type);
  message.write(w);
  return w.getData().value_or(ByteArray{});
}

ByteArray bare(int8_t type) { return ByteArray{type}; }

std::string freshToken() { return randomHexText(16); }

// Accepts 1 to 64 letters, digits, '-' and '_'. The cast matters because isalnum is undefined for
// a negative char.
bool validPuid(const std::string& puid) {
  if (puid.empty() || puid.size() > VoiceControl::kMaxPuid) return false;
  return std::all_of(puid.begin(), puid.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

// A note for the log: printable, one line, capped.
std::string loggable(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, VoiceControl::kMaxReportNote)) out += std::iscntrl(static_cast<unsigned char>(c)) ? ' ' : c;
  return out;
}

}  // namespace

VoiceControl::VoiceControl(VoiceRoomService* service, const ServerLog& log, Send send)
    : service_(service), log_(log), send_(std::move(send)) {}

std::string VoiceControl::roomName(int mapId, int zone) {
  return "kvo-m" + std::to_string(mapId) + "-z" + std::to_string(zone);
}

void VoiceControl::onMessage(int32_t charId, int mapId, int zone, myReader& in) {
  const int8_t type = in.readByte();
  switch (type) {
    case v::T_REGISTER: onRegister(charId, in); break;
    case v::T_JOIN: onJoin(charId, mapId, zone); break;
    case v::T_LEAVE: leaveRoom(charId); break;
    case v::T_REPORT: onReport(charId, in); break;
    case v::T_TEST: onTest(charId); break;
    case v::T_MIC_STATE: onMicState(charId, in); break;
    default: log_.debug("voice: unknown sub-type " + std::to_string(type) + " from char " + std::to_string(charId));
  }
}

// Says whether the id is well formed by the same check as onRegister, but stores nothing, as there
// is no character to store it under.
std::optional<ByteArray> VoiceControl::answerBeforeGame(myReader& in) {
  if (in.readByte() != v::T_REGISTER) return std::nullopt;
  messages::VoiceRegister reg;
  reg.read(in);
  return payloadOf(v::S_REGISTER_OK, messages::VoiceRegisterOk{static_cast<int8_t>(validPuid(reg.puid) ? 1 : 0)});
}

void VoiceControl::onRegister(int32_t charId, myReader& in) {
  messages::VoiceRegister reg;
  reg.read(in);
  const bool ok = validPuid(reg.puid);
  if (ok) {
    auto old = puids_.find(charId);
    // The room was told the old id, so a change of id means leaving; registering the same id again
    // keeps the room.
    if (old != puids_.end() && old->second != reg.puid) leaveRoom(charId);
    // The voice server takes one session per id: another character holding it is put out.
    for (const auto& [otherChar, puid] : puids_) {
      // kick changes roomOf_ and rooms_ but not puids_, so this loop's iterators stay valid; the
      // other character keeps its registration.
      if (otherChar != charId && puid == reg.puid && roomOf_.contains(otherChar)) {
        kick(otherChar);
        break;
      }
    }
    puids_[charId] = reg.puid;
  }
  send_(charId, payloadOf(v::S_REGISTER_OK, messages::VoiceRegisterOk{static_cast<int8_t>(ok ? 1 : 0)}));
}

void VoiceControl::deny(int32_t charId, int8_t reason) {
  send_(charId, payloadOf(v::S_JOIN_DENY, messages::VoiceJoinDeny{reason}));
}

// The pointer stays good while other members come and go, since map nodes do not move, but not
// past leaveRoom for this character.
VoiceControl::Member* VoiceControl::memberOf(int32_t charId) {
  auto room = roomOf_.find(charId);
  if (room == roomOf_.end()) return nullptr;
  auto& members = rooms_[room->second].members;
  auto it = members.find(charId);
  return it == members.end() ? nullptr : &it->second;
}

void VoiceControl::onJoin(int32_t charId, int mapId, int zone) {
  if (!service_ || !service_->available()) return deny(charId, v::DENY_VOICE_OFF);
  auto puid = puids_.find(charId);
  if (puid == puids_.end()) return deny(charId, 0);  // no product user id registered
  const std::string name = roomName(mapId, zone);
  if (Member* m = memberOf(charId)) {
    if (!m->granted) return deny(charId, v::DENY_ALREADY_IN_ROOM);  // a grant is on its way
    if (roomOf_[charId] != name) leaveRoom(charId);                  // a room it did not leave
  }
  Room& room = rooms_[name];
  const bool member = room.members.contains(charId);
  // Members still waiting for their grant count towards the 50, but one who already has a place
  // may ask again in a full room.
  if ((!member && room.members.size() >= kRoomCapacity) || pending_.size() >= kMaxPendingGrants) {
    return deny(charId, v::DENY_OVERLOADED);
  }
  // A member asking again (its token was refused) gets a fresh token; the old one goes.
  Member& m = room.members[charId];
  // Only id and token are replaced: a member asking again keeps its mic state and its granted
  // flag, which tells grant not to announce it twice.
  m.puid = puid->second;
  m.token = freshToken();
  roomOf_[charId] = name;
  // Ids start at 1, because 0 asks the service for no outcome.
  const uint64_t id = nextRequest_++;
  pending_[id] = {charId, name, m.token};
  updateTokens(name, id);
}

// Sends the whole set each time, because the service lets in exactly the tokens given; those of
// members not yet granted are included. service_ must not be null here.
void VoiceControl::updateTokens(const std::string& room, uint64_t requestId) {
  std::vector<std::string> tokens;
  for (const auto& [charId, m] : rooms_[room].members) tokens.push_back(m.token);
  service_->setRoomTokens(requestId, room, std::move(tokens));
}

// A member who asks twice for a fresh token has two entries pending: the first finds a newer token
// in place and is dropped, the second sends the grant.
void VoiceControl::poll() {
  if (!service_) return;
  for (const auto& [id, ok] : service_->takeDone()) {
    auto it = pending_.find(id);
    if (it == pending_.end()) continue;
    const PendingGrant p = it->second;
    pending_.erase(it);
    Member* m = memberOf(p.charId);
    // Left, moved on or asked again since: nothing to finish.
    if (!m || roomOf_[p.charId] != p.room || m->token != p.token) continue;
    if (!ok) {
      leaveRoom(p.charId);
      deny(p.charId, v::DENY_VOICE_OFF);
      continue;
    }
    grant(p.charId, p.room, *m);
  }
}

void VoiceControl::grant(int32_t charId, const std::string& roomName, Member& member) {
  send_(charId, payloadOf(v::S_JOIN_OK, messages::VoiceJoinOk{roomName, service_->baseUrl(), member.token, false}));
  if (member.granted) return;  // a fresh token for a member: the room knows it already
  // Set before the list is built, so the newcomer finds itself in it.
  member.granted = true;
  const Room& room = rooms_[roomName];
  messages::VoiceRoomMembers list;
  for (const auto& [id, m] : room.members) {
    if (m.granted) list.members.push_back({id, m.puid});
  }
  send_(charId, payloadOf(v::S_ROOM_MEMBERS, list));
  for (const auto& [id, m] : room.members) {
    if (m.granted && id != charId && m.mic != v::MIC_UNAVAILABLE) {
      send_(charId, payloadOf(v::S_MEMBER_STATE, messages::VoiceMemberState{id, m.mic}));
    }
  }
  toRoom(room, payloadOf(v::S_MEMBER_CHANGE, messages::VoiceMemberChange{v::MEMBER_JOINED, charId, member.puid}), charId);
}

void VoiceControl::leaveRoom(int32_t charId) {
  auto it = roomOf_.find(charId);
  if (it == roomOf_.end()) return;
  const std::string name = it->second;
  roomOf_.erase(it);
  Room& room = rooms_[name];
  auto member = room.members.find(charId);
  if (member == room.members.end()) return;
  const Member gone = member->second;
  room.members.erase(member);
  // One never granted was never announced, so the room hears nothing of its going.
  if (gone.granted) {
    toRoom(room, payloadOf(v::S_MEMBER_CHANGE, messages::VoiceMemberChange{v::MEMBER_LEFT, charId, gone.puid}));
  }
  // Its token no longer lets anyone in; the others' tokens stay.
  if (service_) updateTokens(name, 0);
  // Must follow updateTokens, which looks the room up by name and would create it again. The last
  // one out thus sends an empty token set first.
  if (room.members.empty()) rooms_.erase(name);
}

void VoiceControl::kick(int32_t charId) {
  leaveRoom(charId);
  send_(charId, bare(v::S_VOICE_KICK));
}

// Unlike a move, this forgets the registered id too, so a later join is refused until the
// character registers again.
void VoiceControl::playerGone(int32_t charId) {
  leaveRoom(charId);
  puids_.erase(charId);
}

void VoiceControl::onTest(int32_t charId) {
  if (!service_ || !service_->available()) return deny(charId, v::DENY_VOICE_OFF);
  // The echo room is played back by the client's own voice platform: an ordinary grant
  // whose token no room lets in.
  send_(charId, payloadOf(v::S_JOIN_OK, messages::VoiceJoinOk{"kvo-echo-" + std::to_string(charId),
                                                              service_->baseUrl(), freshToken(), false}));
}

void VoiceControl::onMicState(int32_t charId, myReader& in) {
  messages::VoiceMicState state;
  state.read(in);
  if (state.state < v::MIC_UNAVAILABLE || state.state > v::MIC_FAILED) return;
  Member* m = memberOf(charId);
  // Until the grant the others do not know this member, so its state is dropped.
  if (!m || !m->granted) return;
  m->mic = state.state;
  toRoom(rooms_[roomOf_[charId]], payloadOf(v::S_MEMBER_STATE, messages::VoiceMemberState{charId, state.state}));
}

void VoiceControl::onReport(int32_t charId, myReader& in) {
  messages::VoiceReport report;
  report.read(in);
  log_.info("voice report: char " + std::to_string(charId) + " reported char " + std::to_string(report.targetId) +
            " reason " + std::to_string(report.reason) + " note \"" + loggable(report.note) + "\"");
  send_(charId, bare(v::S_REPORT_ACK));
}

void VoiceControl::toRoom(const Room& room, const ByteArray& payload, std::optional<int32_t> except) {
  for (const auto& [id, m] : room.members) {
    // An empty except differs from every id, so without one no granted member is skipped.
    if (m.granted && id != except) send_(id, payload);
  }
}

std::optional<std::string> VoiceControl::roomOf(int32_t charId) const {
  auto it = roomOf_.find(charId);
  if (it == roomOf_.end()) return std::nullopt;
  return it->second;
}

// Includes members still waiting for a grant; an unknown room gives an empty list.
std::vector<int32_t> VoiceControl::membersOf(const std::string& room) const {
  std::vector<int32_t> ids;
  if (auto it = rooms_.find(room); it != rooms_.end()) {
    for (const auto& [id, m] : it->second.members) ids.push_back(id);
  }
  return ids;
}

}  // namespace kvo::server
