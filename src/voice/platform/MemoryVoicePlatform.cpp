/*
 * Imitates a voice server in memory: a shared service holds room tokens and members, and platform
 * objects meet in its rooms. Joining only records the room; tickServer() later runs the gathered
 * events and then tries to enter the rooms not yet connected, which is also how they come back
 * after an outage. What one platform causes in another travels as a closure through deliver(), not
 * as a direct call. The service must outlive its platforms, since their destructor calls it.
 */
#include "voice/platform/MemoryVoicePlatform.h"

#include <algorithm>

namespace kvo::voice {

// Replaces the room's whole list. Tokens are checked in enter(), so members already inside stay.
// An empty list makes the room answer InvalidAuth, while a room never set answers NotFound.
void MemoryVoiceService::setRoomTokens(const std::string& roomName, std::vector<std::string> tokens) {
  tokens_[roomName] = std::set<std::string>(tokens.begin(), tokens.end());
}

void MemoryVoiceService::setReachable(bool reachable) {
  reachable_ = reachable;
  if (reachable) return;
  members_.clear();
  for (auto* platform : platforms_) platform->deliver([platform] { platform->connectionLost(); });
}

std::vector<std::string> MemoryVoiceService::membersOf(const std::string& roomName) const {
  std::vector<std::string> ids;
  if (auto it = members_.find(roomName); it != members_.end()) {
    for (const auto& m : it->second) ids.push_back(m.userId);
  }
  return ids;
}

VoiceResult MemoryVoiceService::enter(MemoryVoicePlatform& platform, const std::string& userId,
                                      const std::string& roomName, const std::string& token) {
  if (!reachable_) return VoiceResult::NoConnection;
  auto allowed = tokens_.find(roomName);
  if (allowed == tokens_.end()) return VoiceResult::NotFound;
  if (!allowed->second.contains(token)) return VoiceResult::InvalidAuth;
  auto& members = members_[roomName];
  // The newcomer is added after this loop, so it gets no notice about itself. If A is inside and B
  // enters, A hears of B and B of A.
  for (const auto& m : members) {
    m.platform->deliver([p = m.platform, roomName, userId] { p->participantJoined(roomName, userId); });
    platform.deliver([self = &platform, roomName, id = m.userId] { self->participantJoined(roomName, id); });
  }
  members.push_back({&platform, userId});
  return VoiceResult::Success;
}

void MemoryVoiceService::exit(MemoryVoicePlatform& platform, const std::string& roomName) {
  auto it = members_.find(roomName);
  if (it == members_.end()) return;
  auto& members = it->second;
  auto self = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.platform == &platform; });
  if (self == members.end()) return;
  // Copied because erase() invalidates self, and the notices below still need the id.
  const std::string userId = self->userId;
  members.erase(self);
  for (const auto& m : members) {
    m.platform->deliver([p = m.platform, roomName, userId] { p->participantLeft(roomName, userId); });
  }
}

void MemoryVoiceService::relay(MemoryVoicePlatform& from, const std::string& roomName, const EncodedFrame& frame) {
  auto it = members_.find(roomName);
  if (it == members_.end()) return;
  const auto sender = std::find_if(it->second.begin(), it->second.end(), [&](const Member& m) { return m.platform == &from; });
  if (sender == it->second.end()) return;
  for (const auto& m : it->second) {
    if (m.platform == &from) continue;
    m.platform->deliver([p = m.platform, roomName, id = sender->userId, frame] { p->voiceArrived(roomName, id, frame); });
  }
}

void MemoryVoiceService::detach(MemoryVoicePlatform& platform) {
  for (auto& [room, members] : members_) {
    if (std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.platform == &platform; })) {
      // exit() shrinks the member list but leaves the room's map entry, so this loop over members_
      // stays valid.
      exit(platform, room);
    }
  }
  platforms_.erase(&platform);
}

MemoryVoicePlatform::MemoryVoicePlatform(MemoryVoiceService& service, std::string identityFile, IVoiceMedia& media,
                                         MsClock nowMs)
    : VoicePlatformBase(std::move(identityFile), media, std::move(nowMs)), service_(service) {
  service_.platforms_.insert(this);
}

MemoryVoicePlatform::~MemoryVoicePlatform() { service_.detach(*this); }

void MemoryVoicePlatform::joinServerRoom(const JoinRoomOptions& options, ResultCallback done) {
  if (options.clientBaseUrl != MemoryVoiceService::kBaseUrl) {
    post([done] { done(VoiceResult::InvalidParameters); });
    return;
  }
  // Overwriting an earlier entry drops its unfinished callback, so that join never completes.
  rooms_[options.roomName] = {options.participantToken, false, std::move(done)};
}

void MemoryVoicePlatform::leaveServerRoom(const std::string& roomName) {
  service_.exit(*this, roomName);
  rooms_.erase(roomName);
}

void MemoryVoicePlatform::sendServerFrame(const std::string& roomName, const EncodedFrame& frame) {
  service_.relay(*this, roomName, frame);
}

void MemoryVoicePlatform::connectionLost() {
  for (auto& [name, membership] : rooms_) membership.connected = false;
}

void MemoryVoicePlatform::tickServer() {
  std::vector<std::function<void()>> events;
  // Anything added to inbox_ while these run waits for the next tick and cannot disturb the loop.
  // Events go before the joins, so a room marked by connectionLost() can be entered again in the
  // same tick if the service is back.
  events.swap(inbox_);
  for (auto& event : events) event();
  // Join what waits, first joins and returns after the service came back alike.
  std::vector<std::string> lost;
  for (auto& [name, membership] : rooms_) {
    if (membership.connected || !service_.reachable()) {
      // During an outage a first join fails and is dropped, while a room joined before stays
      // recorded and is tried again once the service is reachable.
      if (membership.pendingJoin && !service_.reachable()) {
        post([done = std::move(membership.pendingJoin)] { done(VoiceResult::NoConnection); });
        lost.push_back(name);
      }
      continue;
    }
    const VoiceResult result = service_.enter(*this, *GetLocalUserId(), name, membership.token);
    if (membership.pendingJoin) {
      post([done = std::move(membership.pendingJoin), result] { done(result); });
      // A moved-from std::function is left in an unspecified state; without this, a later return
      // could be taken for a first join.
      membership.pendingJoin = nullptr;
      if (result != VoiceResult::Success) lost.push_back(name);
    } else if (result == VoiceResult::InvalidAuth) {
      lost.push_back(name);
      post([this, room = name] { roomLost(room, VoiceResult::InvalidAuth); });
    }
    membership.connected = result == VoiceResult::Success;
  }
  // Erasing inside the loop above would invalidate its iterator.
  for (const auto& name : lost) rooms_.erase(name);
}

}  // namespace kvo::voice
