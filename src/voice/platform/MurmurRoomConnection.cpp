/*
 * Keeps one room's session with the voice server alive and turns the session's callbacks into room
 * events. The state goes from Connecting to Moving once the channel is found, then to InRoom when
 * our own user shows up there. A drop after a first join leads to WaitingToReconnect and round
 * again, while a final failure ends in Done. Everything is driven by poll: listener callbacks that
 * would end the session only set closedByServer_ or failure_, and poll acts on them after the
 * session's call has returned.
 */
#include "voice/platform/MurmurRoomConnection.h"

#include <algorithm>

namespace kvo::voice {

namespace {

constexpr uint32_t kRejectWrongUserPassword = 3;
constexpr uint32_t kRejectWrongServerPassword = 4;
constexpr uint32_t kRejectInvalidUsername = 2;
constexpr uint32_t kDenyChannelFull = 9;

}  // namespace

MurmurRoomConnection::MurmurRoomConnection(murmur::VoiceServerAddress address, murmur::ControlChannelOptions options,
                                           std::string userName, std::string token, std::string roomName,
                                           Events events, int64_t nowMs)
    : address_(std::move(address)),
      options_(std::move(options)),
      userName_(std::move(userName)),
      token_(std::move(token)),
      roomName_(std::move(roomName)),
      events_(std::move(events)) {
  connect(nowMs);
}

MurmurRoomConnection::~MurmurRoomConnection() { close(); }

void MurmurRoomConnection::close() {
  state_ = State::Done;
  session_.reset();  // closes the connection and waits for its threads
}

// Starts a fresh attempt, so whatever belonged to the last session (channel id, close flag, reject
// type, pending failure) is cleared first. everJoined_, sequence_ and the reconnect delay are left
// alone because they span sessions.
void MurmurRoomConnection::connect(int64_t nowMs) {
  state_ = State::Connecting;
  channel_.reset();
  closedByServer_ = false;
  rejectType_.reset();
  failure_.reset();
  session_ = std::make_unique<murmur::ServerSession>(address_, options_, murmur::Credentials{userName_, "", {token_}},
                                                     static_cast<murmur::ServerSession::Listener&>(*this), nowMs);
}

void MurmurRoomConnection::poll(int64_t nowMs) {
  // Stored before the session is polled, since requestMove stamps moveSentAtMs_ from it inside
  // callbacks.
  nowMs_ = nowMs;
  if (state_ == State::WaitingToReconnect && nowMs >= reconnectAtMs_) connect(nowMs);
  if (session_) session_->poll(nowMs);
  // A move sent at 5000 is repeated by the first poll at 7000 or later. A refused move has set
  // failure_ and is not repeated.
  if (state_ == State::Moving && !failure_ && nowMs - moveSentAtMs_ >= kMoveResendMs) requestMove();
  // A decided failure wins over a closed connection; otherwise a refusal followed by a close would
  // lead to a reconnect.
  if (failure_) {
    fail(*failure_);
  } else if (session_ && closedByServer_) {
    dropSession(nowMs);
  }
}

void MurmurRoomConnection::send(const EncodedFrame& frame) {
  if (state_ != State::InRoom) return;
  session_->sendVoice({murmur::kTargetNormal, sequence_++, frame.opus, frame.last});
}

void MurmurRoomConnection::fail(VoiceResult result) {
  // Whether the room was ever entered picks the event: lost after a join, joined with the error
  // before one. The session is closed first, so nothing more can come from it.
  const bool wasJoined = everJoined_;
  failure_.reset();
  close();
  if (wasJoined) {
    if (events_.lost) events_.lost(result);
  } else if (events_.joined) {
    events_.joined(result);
  }
}

// The connection ended: a first join fails; a joined room comes back after a pause.
void MurmurRoomConnection::dropSession(int64_t nowMs) {
  const auto reject = rejectType_;
  session_.reset();
  if (!everJoined_) {
    const bool refused = reject == kRejectWrongUserPassword || reject == kRejectWrongServerPassword ||
                         reject == kRejectInvalidUsername;
    fail(refused ? VoiceResult::InvalidCredentials : VoiceResult::NoConnection);
    return;
  }
  // Members are reported as left and forgotten, so that announceMembers reports them anew after
  // the return.
  for (const auto& member : members_) {
    if (events_.participantLeft) events_.participantLeft(member);
  }
  members_.clear();
  state_ = State::WaitingToReconnect;
  // The pauses run 500, 1000, 2000, 4000, 8000 and then 10000 ms; enteredRoom sets them back to
  // 500.
  reconnectAtMs_ = nowMs + reconnectDelayMs_;
  reconnectDelayMs_ = std::min(reconnectDelayMs_ * 2, kMaxReconnectDelayMs);
}

void MurmurRoomConnection::onClosed(const std::string&, std::optional<uint32_t> rejectType) {
  // Handled after the poll, outside the session's own call.
  closedByServer_ = true;
  rejectType_ = rejectType;
}

void MurmurRoomConnection::onSynced() { onChannel({}); }

void MurmurRoomConnection::onChannel(const murmur::ChannelInfo&) {
  // Until the session is synced the channel list may be incomplete, so a missing room proves
  // nothing yet.
  if (state_ != State::Connecting || !session_->synced()) return;
  channel_ = session_->findChannel(0, roomName_);
  if (!channel_) {
    // A grant names a room that exists; after a restart of the server it may come back later.
    if (everJoined_) {
      // Treated like a dropped connection: poll ends this session and tries again after the pause.
      closedByServer_ = true;
    } else {
      failLater(VoiceResult::NotFound);
    }
    return;
  }
  state_ = State::Moving;
  const auto* me = session_->ownUser();
  if (me && me->channel == *channel_) {
    enteredRoom();
  } else {
    requestMove();
  }
}

void MurmurRoomConnection::requestMove() {
  moveSentAtMs_ = nowMs_;
  session_->moveTo(*channel_);
}

void MurmurRoomConnection::enteredRoom() {
  state_ = State::InRoom;
  reconnectDelayMs_ = kFirstReconnectDelayMs;
  const bool first = !everJoined_;
  everJoined_ = true;
  // The join result goes out before the members, so the caller learns of the room first. Later
  // returns skip it.
  if (first && events_.joined) events_.joined(VoiceResult::Success);
  announceMembers();
}

std::optional<std::string> MurmurRoomConnection::memberName(const murmur::UserInfo& user) const {
  // channel_ can be read here because InRoom is reached only after it was set.
  if (state_ != State::InRoom || user.session == session_->ownSession() || user.channel != *channel_) return std::nullopt;
  if (user.name.empty()) return std::nullopt;
  return user.name;
}

void MurmurRoomConnection::announceMembers() {
  for (const auto& [session, user] : session_->users()) {
    if (auto name = memberName(user); name && members_.insert(*name).second && events_.participantJoined) {
      events_.participantJoined(*name);
    }
  }
}

void MurmurRoomConnection::onUser(const murmur::UserInfo& now, const murmur::UserInfo* before) {
  if (!session_->synced()) return;
  if (now.session == session_->ownSession()) {
    if (state_ == State::Moving && channel_ && now.channel == *channel_) enteredRoom();
    return;
  }
  if (state_ != State::InRoom) return;
  const auto name = memberName(now);
  // Leaving is judged by the state before the change, as the new one already shows another
  // channel.
  const bool wasIn = before && before->channel == *channel_;
  if (name && members_.insert(*name).second && events_.participantJoined) events_.participantJoined(*name);
  if (!name && wasIn && members_.erase(before->name) && events_.participantLeft) events_.participantLeft(before->name);
}

void MurmurRoomConnection::onUserRemoved(const murmur::UserInfo& user) {
  if (members_.erase(user.name) && events_.participantLeft) events_.participantLeft(user.name);
}

void MurmurRoomConnection::onPermissionDenied(const murmur::pb::PermissionDenied& denied) {
  if (state_ != State::Moving) return;
  // Our token is not let into the room (any more): the grant is stale.
  failLater(denied.type() == kDenyChannelFull ? VoiceResult::TooManyParticipants : VoiceResult::InvalidAuth);
}

void MurmurRoomConnection::onVoice(const murmur::IncomingVoice& voice) {
  if (state_ != State::InRoom || !events_.voice) return;
  auto it = session_->users().find(voice.session);
  if (it == session_->users().end()) return;
  if (auto name = memberName(it->second)) events_.voice(*name, EncodedFrame{voice.opus, voice.last});
}

}  // namespace kvo::voice
