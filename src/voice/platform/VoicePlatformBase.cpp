/*
 * Holds the state of rooms, participants, settings and notifications that is common to the voice
 * platforms, and leaves the transport to the joinServerRoom, leaveServerRoom, sendServerFrame and
 * tickServer overrides. Calls change state at once where they can, but their results are queued
 * and delivered by Tick, which must therefore be called regularly. Captured frames go from the
 * media to the sending rooms, and arriving frames go to the media through voiceArrived. The times
 * of both feed the speaking updates. Sign-in comes first, since the room and audio calls check the
 * local user.
 */
#include "voice/platform/VoicePlatformBase.h"

#include <algorithm>
#include <chrono>

namespace kvo::voice {

namespace {

constexpr size_t kMaxRoomName = 128;
const char* const kKnownSettings[] = {"DisableEchoCancelation", "DisableNoiseSupression", "DisableAutoGainControl"};

// Brings volumes into 0 to 100: 150 becomes 100 and -5 becomes 0.
float clampVolume(float volume) { return std::clamp(volume, 0.0f, 100.0f); }

}  // namespace

// The steady clock does not jump when the system time is set, so speaking holds and reconnect
// pauses keep their length.
MsClock steadyMsClock() {
  return [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

VoicePlatformBase::VoicePlatformBase(std::string identityFile, IVoiceMedia& media, MsClock nowMs)
    : identity_(std::move(identityFile)), media_(media), nowMs_(nowMs ? std::move(nowMs) : steadyMsClock()) {
  // These entries are also the list of allowed names: SetSetting refuses a name that is not in the
  // map.
  for (const char* name : kKnownSettings) settings_[name] = "False";
}

VoicePlatformBase::~VoicePlatformBase() {
  if (capturing_) media_.setCapturing(false);
}

void VoicePlatformBase::post(std::function<void()> completion) { completions_.push_back(std::move(completion)); }

// Queues the result instead of calling back at once, so a caller never gets its completion inside
// the call that asked for it. Without a callback nothing is queued.
void VoicePlatformBase::finish(ResultCallback done, VoiceResult result) {
  if (done) post([done = std::move(done), result] { done(result); });
}

// The server goes first, so what it posts is delivered at the end of the same tick. Voice that
// arrives through such a post is played after updateSpeakers has run, and so counts towards
// speaking from the next tick.
void VoicePlatformBase::Tick() {
  tickServer();
  pumpCapture();
  updateSpeakers();
  // Completions posted by these completions wait for the next tick.
  std::vector<std::function<void()>> ready;
  // The queue is emptied by the swap before anything runs, because a completion may post and so
  // grow completions_ during the loop.
  ready.swap(completions_);
  for (auto& completion : ready) completion();
}

// Rooms still waiting for their join result are left out.
std::vector<std::string> VoicePlatformBase::joinedRooms() const {
  std::vector<std::string> names;
  for (const auto& [name, room] : rooms_) {
    if (room.joined) names.push_back(name);
  }
  return names;
}

std::string VoicePlatformBase::setting(const std::string& name) const {
  auto it = settings_.find(name);
  return it == settings_.end() ? std::string() : it->second;
}

// --- sign-in -------------------------------------------------------------------------------

void VoicePlatformBase::CreateDeviceId(const std::string&, ResultCallback done) {
  // The identity is created right away; only the result waits for Tick.
  finish(std::move(done), identity_.create() ? VoiceResult::Success : VoiceResult::UnexpectedError);
}

void VoicePlatformBase::StartConnectLoginWithDeviceToken(const std::string&, std::function<void(const LoginResult&)> done) {
  post([this, done = std::move(done)] {
    LoginResult result;
    if (auto id = identity_.productUserId()) {
      // The local user is set when the completion runs, not when the login call returns, so calls
      // that need it have to wait for the callback.
      localUserId_ = id;
      result = {VoiceResult::Success, id};
    } else {
      result = {VoiceResult::NotFound, std::nullopt};
    }
    if (done) done(result);
  });
}

// --- rooms -----------------------------------------------------------------------------------

void VoicePlatformBase::SetSetting(const std::string& settingName, const std::string& settingValue) {
  // Bad names and values throw rather than report through a callback, and leave the stored setting
  // unchanged.
  auto it = settings_.find(settingName);
  if (it == settings_.end()) throw VoicePlatformError("unknown voice setting " + settingName);
  if (settingValue != "True" && settingValue != "False") {
    throw VoicePlatformError("voice setting " + settingName + " takes True or False");
  }
  it->second = settingValue;
}

void VoicePlatformBase::JoinRoom(const JoinRoomOptions& options, ResultCallback done) {
  const bool echo = options.flags == JoinRoomFlags::EnableEcho;
  if (!isLocalUser(options.localUserId)) return finish(std::move(done), VoiceResult::InvalidUser);
  // An echo room has no server behind it and so needs no token. A name of 128 bytes still passes,
  // one of 129 does not.
  if (options.roomName.empty() || options.roomName.size() > kMaxRoomName || (!echo && options.participantToken.empty())) {
    return finish(std::move(done), VoiceResult::InvalidParameters);
  }
  // Joining a room again replaces the old membership.
  if (rooms_.contains(options.roomName)) LeaveRoom(options.localUserId, options.roomName, nullptr);
  // The entry exists before the server answers, with joined still unset, so it can already be left
  // or have its sending switched on.
  Room& room = rooms_[options.roomName];
  room.echo = echo;
  room.serial = nextRoomSerial_++;
  const std::string name = options.roomName;
  // Settles the join only if the room is still the one this call made. If a join with serial 1 is
  // replaced by one with serial 2, the late result of 1 leaves the new room alone but still
  // reaches its own callback.
  auto settle = [this, name, serial = room.serial, done = std::move(done)](VoiceResult result) {
    auto it = rooms_.find(name);
    if (it != rooms_.end() && it->second.serial == serial) {
      if (result == VoiceResult::Success) {
        it->second.joined = true;
      } else {
        rooms_.erase(it);
      }
    }
    if (done) done(result);
  };
  if (echo) {
    post([settle] { settle(VoiceResult::Success); });
  } else {
    joinServerRoom(options, settle);
  }
}

void VoicePlatformBase::LeaveRoom(const std::string& localUserId, const std::string& roomName, ResultCallback done) {
  auto it = rooms_.find(roomName);
  // A room whose join is still pending can be left too; only an unknown room or user gives
  // NotFound.
  if (!isLocalUser(localUserId) || it == rooms_.end()) return finish(std::move(done), VoiceResult::NotFound);
  if (!it->second.echo) leaveServerRoom(roomName);
  for (const auto& [id, p] : it->second.participants) media_.forget(id);
  rooms_.erase(it);
  // Has to follow the erase, because it looks at the sending flags of the rooms that remain.
  updateCapturing();
  finish(std::move(done), VoiceResult::Success);
}

// Called by the transport when a room is gone for good. The room is removed and capture brought up
// to date before the handlers are told, so a handler sees the final state and may join again.
void VoicePlatformBase::roomLost(const std::string& roomName, VoiceResult result) {
  auto it = rooms_.find(roomName);
  if (it == rooms_.end()) return;
  for (const auto& [id, p] : it->second.participants) media_.forget(id);
  rooms_.erase(it);
  updateCapturing();
  notify(onDisconnected_, DisconnectedInfo{roomName, result});
}

void VoicePlatformBase::participantJoined(const std::string& roomName, const std::string& participantId) {
  auto it = rooms_.find(roomName);
  // Reports for a room already left, or for someone already listed, are dropped, so a participant
  // gets one Joined until they leave.
  if (it == rooms_.end() || it->second.participants.contains(participantId)) return;
  it->second.participants[participantId];
  notify(onStatus_, ParticipantStatusInfo{roomName, participantId, ParticipantStatus::Joined});
}

void VoicePlatformBase::participantLeft(const std::string& roomName, const std::string& participantId) {
  auto it = rooms_.find(roomName);
  // Only someone who was listed gives a Left notification.
  if (it == rooms_.end() || it->second.participants.erase(participantId) == 0) return;
  media_.forget(participantId);
  notify(onStatus_, ParticipantStatusInfo{roomName, participantId, ParticipantStatus::Left});
}

// Gives null for a room that is not joined yet, even if the participant is already listed. The
// pointer is good only until the participant or room is removed, so don't keep it across a call
// that may run handlers.
VoicePlatformBase::Participant* VoicePlatformBase::participant(const std::string& roomName,
                                                               const std::string& participantId) {
  auto room = rooms_.find(roomName);
  if (room == rooms_.end() || !room->second.joined) return nullptr;
  auto it = room->second.participants.find(participantId);
  return it == room->second.participants.end() ? nullptr : &it->second;
}

// --- audio -----------------------------------------------------------------------------------

void VoicePlatformBase::voiceArrived(const std::string& roomName, const std::string& participantId,
                                     const EncodedFrame& frame) {
  Participant* p = participant(roomName, participantId);
  // Frames from a muted participant are dropped before they touch the media or the speaking state.
  if (!p || !p->receiving) return;
  media_.play(participantId, frame, p->volume);
  p->lastVoiceMs = now();
  // The closing frame ends the talking at once. If it gets lost, the hold time in updateSpeakers
  // ends it instead.
  p->talking = !frame.last;
}

void VoicePlatformBase::pumpCapture() {
  // Frames are taken even when no room sends; those are then dropped. Otherwise each joined and
  // sending room gets the same frames.
  auto frames = media_.takeCaptured();
  if (frames.empty()) return;
  for (auto& [name, room] : rooms_) {
    if (!room.joined || !room.sending) continue;
    for (const auto& frame : frames) {
      if (room.echo) {
        // An echo room plays our own frames back under our own id instead of sending them.
        media_.play(*localUserId_, frame, kNominalVolume);
      } else {
        sendServerFrame(name, frame);
      }
    }
    room.self.lastVoiceMs = now();
    room.self.talking = !frames.back().last;
  }
}

void VoicePlatformBase::updateSpeakers() {
  const int64_t t = now();
  // Frames must be recent and unfinished for someone to count as talking. The media must agree as
  // well, so an open microphone that carries no speech does not show as speaking.
  auto talking = [t](const Participant& p) { return p.talking && t - p.lastVoiceMs < kSpeakingHoldMs; };
  for (auto& [name, room] : rooms_) {
    for (auto& [id, p] : room.participants) {
      updateSpeaking(name, id, p, p.receiving && talking(p) && media_.isSpeaking(id));
    }
    if (localUserId_) updateSpeaking(name, *localUserId_, room.self, talking(room.self) && media_.isCapturingSpeech());
  }
}

void VoicePlatformBase::updateSpeaking(const std::string& roomName, const std::string& participantId, Participant& p,
                                       bool speaking) {
  const int64_t t = now();
  // Handlers are told of each change, and again every kSpeakingRepeatMs while the speaking lasts.
  // Silence is told once.
  if (p.speaking == speaking && !(speaking && t - p.notifiedMs >= kSpeakingRepeatMs)) return;
  p.speaking = speaking;
  p.notifiedMs = t;
  notify(onUpdated_, ParticipantUpdatedInfo{roomName, participantId, speaking, AudioStatus::Enabled});
}

// One capture serves all rooms: it runs while at least one has sending on. With two sending rooms,
// leaving the first changes nothing and leaving the second stops it. The media is called only when
// the answer changes.
void VoicePlatformBase::updateCapturing() {
  bool want = false;
  for (const auto& [name, room] : rooms_) want = want || room.sending;
  if (want != capturing_) {
    capturing_ = want;
    media_.setCapturing(want);
  }
}

void VoicePlatformBase::UpdateSending(const std::string& localUserId, const std::string& roomName, AudioStatus status,
                                      ResultCallback done) {
  auto it = rooms_.find(roomName);
  if (!isLocalUser(localUserId) || it == rooms_.end()) return finish(std::move(done), VoiceResult::NotFound);
  // Any status but Enabled turns sending off. For a room still joining the flag is kept, and
  // pumpCapture heeds it once the join succeeds.
  it->second.sending = status == AudioStatus::Enabled;
  updateCapturing();
  finish(std::move(done), VoiceResult::Success);
}

void VoicePlatformBase::UpdateReceiving(const std::string& localUserId, const std::string& roomName,
                                        const std::string& participantId, bool audioEnabled, ResultCallback done) {
  Participant* p = isLocalUser(localUserId) ? participant(roomName, participantId) : nullptr;
  if (!p) return finish(std::move(done), VoiceResult::NotFound);
  p->receiving = audioEnabled;
  // Ends a running speaking state now rather than at the next tick. The participant is not used
  // after this, as a handler may have removed it.
  if (!audioEnabled) updateSpeaking(roomName, participantId, *p, false);
  finish(std::move(done), VoiceResult::Success);
}

void VoicePlatformBase::UpdateParticipantVolume(const std::string& localUserId, const std::string& roomName,
                                                const std::string& participantId, float volume, ResultCallback done) {
  Participant* p = isLocalUser(localUserId) ? participant(roomName, participantId) : nullptr;
  if (!p) return finish(std::move(done), VoiceResult::NotFound);
  // Used from the next arriving frame on, since voiceArrived hands the volume over with each
  // frame.
  p->volume = clampVolume(volume);
  finish(std::move(done), VoiceResult::Success);
}

void VoicePlatformBase::SetAudioInputSettings(const std::string& localUserId, const std::optional<std::string>& deviceId,
                                              float volume, bool) {
  if (!isLocalUser(localUserId)) return;
  // Without a device id the current device stays and only the volume changes.
  // SetInputDeviceSettings differs: it passes a missing id on to the media.
  if (deviceId) media_.useInputDevice(deviceId);
  media_.setInputVolume(clampVolume(volume));
}

void VoicePlatformBase::SetAudioOutputSettings(const std::string& localUserId,
                                               const std::optional<std::string>& deviceId, float volume) {
  if (!isLocalUser(localUserId)) return;
  if (deviceId) media_.useOutputDevice(deviceId);
  media_.setOutputVolume(clampVolume(volume));
}

void VoicePlatformBase::SetInputDeviceSettings(const std::string& localUserId,
                                               const std::optional<std::string>& realDeviceId, bool,
                                               ResultCallback done) {
  if (!isLocalUser(localUserId)) return finish(std::move(done), VoiceResult::InvalidUser);
  finish(std::move(done), media_.useInputDevice(realDeviceId) ? VoiceResult::Success : VoiceResult::NotFound);
}

void VoicePlatformBase::SetOutputDeviceSettings(const std::string& localUserId,
                                                const std::optional<std::string>& realDeviceId, ResultCallback done) {
  if (!isLocalUser(localUserId)) return finish(std::move(done), VoiceResult::InvalidUser);
  finish(std::move(done), media_.useOutputDevice(realDeviceId) ? VoiceResult::Success : VoiceResult::NotFound);
}

void VoicePlatformBase::QueryInputDevicesInformation(ResultCallback done) {
  post([this, done = std::move(done)] {
    // The list is read when the completion runs and then kept, so indexes stay steady until the
    // next query. Before the first query there is nothing to copy.
    inputs_ = media_.inputDevices();
    if (done) done(VoiceResult::Success);
  });
}

void VoicePlatformBase::QueryOutputDevicesInformation(ResultCallback done) {
  post([this, done = std::move(done)] {
    outputs_ = media_.outputDevices();
    if (done) done(VoiceResult::Success);
  });
}

std::optional<AudioDeviceInfo> VoicePlatformBase::CopyInputDeviceInformationByIndex(uint32_t deviceIndex) const {
  // An index past the end of the last queried list gives no value.
  if (deviceIndex >= inputs_.size()) return std::nullopt;
  return inputs_[deviceIndex];
}

std::optional<AudioDeviceInfo> VoicePlatformBase::CopyOutputDeviceInformationByIndex(uint32_t deviceIndex) const {
  if (deviceIndex >= outputs_.size()) return std::nullopt;
  return outputs_[deviceIndex];
}

// --- notifications ---------------------------------------------------------------------------

template <typename Info>
void VoicePlatformBase::notify(const std::map<NotificationId, Handler<Info>>& handlers, const Info& info) {
  // A handler may add or remove registrations: call a copy of the list.
  std::vector<std::function<void(const Info&)>> matching;
  // Only handlers registered under exactly this room name are called. One that an earlier handler
  // removes during the round is still called, because it is already in the copy.
  for (const auto& [id, h] : handlers) {
    if (h.roomName == info.roomName) matching.push_back(h.handler);
  }
  for (auto& handler : matching) handler(info);
}

NotificationId VoicePlatformBase::AddNotifyDisconnected(const std::string& localUserId, const std::string& roomName,
                                                        std::function<void(const DisconnectedInfo&)> handler) {
  // Returns 0 for a refused registration. The room itself is not checked, so handlers can be added
  // before the join.
  if (!isLocalUser(localUserId) || !handler) return 0;
  onDisconnected_[nextNotification_] = {roomName, std::move(handler)};
  // The three kinds of notification share one counter, so an id given to the wrong Remove method
  // matches nothing there.
  return nextNotification_++;
}

void VoicePlatformBase::RemoveNotifyDisconnected(NotificationId id) { onDisconnected_.erase(id); }

NotificationId VoicePlatformBase::AddNotifyParticipantStatusChanged(
    const std::string& localUserId, const std::string& roomName,
    std::function<void(const ParticipantStatusInfo&)> handler) {
  if (!isLocalUser(localUserId) || !handler) return 0;
  onStatus_[nextNotification_] = {roomName, std::move(handler)};
  return nextNotification_++;
}

void VoicePlatformBase::RemoveNotifyParticipantStatusChanged(NotificationId id) { onStatus_.erase(id); }

NotificationId VoicePlatformBase::AddNotifyParticipantUpdated(const std::string& localUserId, const std::string& roomName,
                                                              std::function<void(const ParticipantUpdatedInfo&)> handler) {
  if (!isLocalUser(localUserId) || !handler) return 0;
  onUpdated_[nextNotification_] = {roomName, std::move(handler)};
  return nextNotification_++;
}

void VoicePlatformBase::RemoveNotifyParticipantUpdated(NotificationId id) { onUpdated_.erase(id); }

}  // namespace kvo::voice
