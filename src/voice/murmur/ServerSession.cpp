/*
 * Mirrors the voice server's channels and users from a stream of control frames and tells a
 * listener about each change. poll() drains the channel's events and passes frames to handle(),
 * which parses one message, updates the tables and then calls the listener, so a callback sees the
 * new state. The endings that poll() meets go through finish(), which reports once and leaves
 * later polls with nothing to do. Outgoing requests only send a message: the tables change when
 * the server's answer comes back through poll().
 */
#include "voice/murmur/ServerSession.h"

namespace kvo::murmur {

// Both clocks start at nowMs, so the first ping is due 15 s later and a server that never answers
// is given up after 30 s. The body reads credentials_, since the parameter has already been moved
// from.
ServerSession::ServerSession(const VoiceServerAddress& address, const ControlChannelOptions& options,
                             Credentials credentials, Listener& listener, int64_t nowMs)
    : channel_(address, options),
      credentials_(std::move(credentials)),
      listener_(listener),
      lastPingMs_(nowMs),
      lastHeardMs_(nowMs) {
  pb::Version version;
  version.set_version(kProtocolVersion);
  version.set_release("kovara");
  version.set_os("Linux");
  channel_.send(ControlType::Version, version);
  pb::Authenticate auth;
  auth.set_username(credentials_.username);
  if (!credentials_.password.empty()) auth.set_password(credentials_.password);
  for (const auto& t : credentials_.tokens) auth.add_tokens(t);
  auth.set_opus(true);
  channel_.send(ControlType::Authenticate, auth);
}

ServerSession::~ServerSession() = default;

// nowMs must come from the same clock as the constructor's, because the limits below are plain
// differences.
void ServerSession::poll(int64_t nowMs) {
  if (closed_) return;
  for (auto& event : channel_.takeEvents()) {
    // An earlier event of the same batch may have ended the session. After a Reject, for example,
    // a Closed event in the batch is dropped and the listener keeps the refusal as the reason.
    if (closed_) break;
    switch (event.kind) {
      case ControlEvent::Kind::Connected:
        lastHeardMs_ = nowMs;
        break;
      case ControlEvent::Kind::Frame:
        lastHeardMs_ = nowMs;
        handle(event.frame);
        break;
      case ControlEvent::Kind::Closed:
        finish(event.error.empty() ? "the voice server closed the connection" : event.error, std::nullopt);
        break;
    }
  }
  if (closed_) return;
  // Checked after the events are drained, so frames that waited through a long gap between polls
  // still count as heard now. Any frame counts, even a type that handle() skips. Last heard at
  // 1000, the session lives at 31000 and ends at 31001.
  if (nowMs - lastHeardMs_ > kSilenceLimitMs) {
    channel_.close();
    finish("the voice server stopped answering", std::nullopt);
    return;
  }
  if (nowMs - lastPingMs_ >= kPingIntervalMs) {
    // Set to now rather than moved on by one interval, so a late poll sends one ping and not a
    // backlog.
    lastPingMs_ = nowMs;
    pb::Ping ping;
    ping.set_timestamp(static_cast<uint64_t>(nowMs));
    channel_.send(ControlType::Ping, ping);
  }
}

// The flags change before the callback, so a listener that asks the session sees it closed. The
// first reason wins.
void ServerSession::finish(const std::string& reason, std::optional<uint32_t> rejectType) {
  if (closed_) return;
  closed_ = true;
  synced_ = false;
  listener_.onClosed(reason, rejectType);
}

// On failure the session is already closed and reported when this returns false, so callers just
// return.
template <typename M>
bool ServerSession::parse(const ControlFrame& frame, M& message) {
  if (message.ParseFromArray(frame.payload.data(), static_cast<int>(frame.payload.size()))) return true;
  channel_.close();
  finish("malformed control message of type " + std::to_string(frame.type), std::nullopt);
  return false;
}

void ServerSession::handle(const ControlFrame& frame) {
  switch (static_cast<ControlType>(frame.type)) {
    case ControlType::UDPTunnel:
      // A voice packet that does not decode is skipped; it does not end the session as a malformed
      // control message does.
      if (auto voice = decodeServerVoice(frame.payload.data(), frame.payload.size())) listener_.onVoice(*voice);
      break;
    case ControlType::Reject: {
      pb::Reject reject;
      if (!parse(frame, reject)) return;
      channel_.close();
      finish("refused by the voice server: " + reject.reason(), reject.type());
      break;
    }
    case ControlType::ServerSync: {
      pb::ServerSync sync;
      if (!parse(frame, sync)) return;
      // Set before the callback, so ownUser() can already look up our entry from onSynced().
      ownSession_ = sync.session();
      synced_ = true;
      listener_.onSynced();
      break;
    }
    case ControlType::ChannelState: {
      pb::ChannelState state;
      if (!parse(frame, state) || !state.has_channel_id()) return;
      // Creates the entry on first sight. Updates may be partial: one with only an id and a name
      // renames the channel and keeps its parent.
      auto& info = channels_[state.channel_id()];
      info.id = state.channel_id();
      if (state.has_parent()) info.parent = state.parent();
      if (state.has_name()) info.name = state.name();
      listener_.onChannel(info);
      break;
    }
    case ControlType::ChannelRemove: {
      pb::ChannelRemove remove;
      if (!parse(frame, remove)) return;
      if (auto it = channels_.find(remove.channel_id()); it != channels_.end()) {
        // Copied because erase() destroys the entry that the listener is about to be given.
        const ChannelInfo gone = it->second;
        channels_.erase(it);
        listener_.onChannelRemoved(gone);
      }
      break;
    }
    case ControlType::UserState: {
      pb::UserState state;
      if (!parse(frame, state)) return;
      onUserState(state);
      break;
    }
    case ControlType::UserRemove: {
      pb::UserRemove remove;
      if (!parse(frame, remove)) return;
      if (auto it = users_.find(remove.session()); it != users_.end()) {
        const UserInfo gone = it->second;
        users_.erase(it);
        listener_.onUserRemoved(gone);
      }
      // Until the sync ownSession_ is just its initial 0, so it is not compared. For our own
      // removal the listener gets onUserRemoved() first, then onClosed().
      if (synced_ && remove.session() == ownSession_) {
        channel_.close();
        finish("removed from the voice server: " + remove.reason(), std::nullopt);
      }
      break;
    }
    case ControlType::PermissionDenied: {
      pb::PermissionDenied denied;
      if (!parse(frame, denied)) return;
      listener_.onPermissionDenied(denied);
      break;
    }
    case ControlType::ACL: {
      pb::ACL acl;
      if (!parse(frame, acl)) return;
      listener_.onAcl(acl);
      break;
    }
    default:
      break;  // Version, Ping answers, CryptSetup, CodecVersion, ServerConfig, ... and unknown types
  }
}

void ServerSession::onUserState(const pb::UserState& state) {
  // Before ServerSync our own state arrives without our session known; it carries one.
  if (!state.has_session()) return;
  auto it = users_.find(state.session());
  std::optional<UserInfo> before;
  // Copied before the fields below overwrite the entry. For a move from channel 3 to 5, the
  // listener gets before->channel 3 and now.channel 5. The copy lives only as long as this call.
  if (it != users_.end()) before = it->second;
  UserInfo& user = users_[state.session()];
  user.session = state.session();
  if (state.has_name()) user.name = state.name();
  if (state.has_channel_id()) user.channel = state.channel_id();
  if (state.has_self_mute()) user.selfMute = state.self_mute();
  listener_.onUser(user, before ? &*before : nullptr);
}

std::optional<uint32_t> ServerSession::findChannel(uint32_t parent, const std::string& name) const {
  for (const auto& [id, info] : channels_) {
    // The root has id 0 and, by default, parent 0, so without the id test a search under the root
    // could return the root itself.
    if (id != 0 && info.parent == parent && info.name == name) return id;
  }
  return std::nullopt;
}

// Points into users_, so it holds only until that user is removed.
const UserInfo* ServerSession::ownUser() const {
  if (!synced_) return nullptr;
  auto it = users_.find(ownSession_);
  return it == users_.end() ? nullptr : &it->second;
}

// Needs a synced session, since ownSession_ is not known earlier.
void ServerSession::moveTo(uint32_t channelId) {
  pb::UserState state;
  state.set_session(ownSession_);
  state.set_channel_id(channelId);
  channel_.send(ControlType::UserState, state);
}

void ServerSession::setSelfMute(bool muted) {
  pb::UserState state;
  state.set_session(ownSession_);
  state.set_self_mute(muted);
  channel_.send(ControlType::UserState, state);
}

// Sends an Authenticate that carries tokens alone, without name or password.
void ServerSession::setTokens(const std::vector<std::string>& tokens) {
  credentials_.tokens = tokens;
  pb::Authenticate auth;
  for (const auto& t : tokens) auth.add_tokens(t);
  channel_.send(ControlType::Authenticate, auth);
}

void ServerSession::sendVoice(const OutgoingVoice& voice) {
  // A frame too large for one packet is dropped here without notice to the caller.
  if (auto packet = encodeClientVoice(voice)) channel_.sendVoice(std::move(*packet));
}

}  // namespace kvo::murmur
