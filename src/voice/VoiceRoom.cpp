/*
 * Takes the player into and out of a voice room on the platform and keeps the table of its
 * members. A server grant enters at onJoinOk(), which hands a JoinRoutine to the bootstrap to be
 * stepped every frame; the platform's answer then leads to joined() or joinFailed(). When
 * authorization fails, the server is asked for a new grant, which takes the same path again. The
 * counter joinGen ties a routine to its own join, so raising it retires older ones. The member
 * tables are filled from server messages, apart from the platform join, and are accessed under
 * memberLock.
 */
#include "voice/VoiceRoom.h"

#include <memory>

#include "voice/EosAuth.h"
#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceConst.h"
#include "voice/VoiceNet.h"

namespace kvo {

namespace {
const char* onOff(bool on) { return on ? "ON" : "OFF"; }
const char* trueFalse(bool on) { return on ? "True" : "False"; }
}  // namespace

// One join, advanced once per frame: wait for the platform and the product user id, join on
// the platform, wait for its answer. It ends as soon as another join or a leave came.
class VoiceRoom::JoinRoutine {
 public:
  JoinRoutine(VoiceRoom& room, int gen, std::string baseUrl, std::string token)
      : room_(room), gen_(gen), baseUrl_(std::move(baseUrl)), token_(std::move(token)) {}

  // True when the routine is over.
  bool step(float dt) {
    return waitingForAnswer_ ? awaitAnswer(dt) : awaitReady(dt);
  }

 private:
  // Both onJoinOk() and leave() raise joinGen. A routine started as number 4 is outdated once
  // leave() has made it 5.
  bool current() const { return gen_ == room_.joinGen; }

  bool awaitReady(float dt) {
    EosAuth& auth = room_.auth_;
    if (auth.NativeUnavailable()) {
      room_.joining = false;
      return true;
    }
    // An outdated routine ends without touching joining, which may already belong to a newer join.
    if (!current()) return true;
    if (!auth.IsPlatformReady() || !auth.Ready()) {
      t_ += dt;
      if (t_ > READY_WAIT_S) {
        room_.joining = false;
        room_.hooks_.onJoinFailed("Voice chưa sẵn sàng");
        return true;
      }
      return false;
    }
    start(*auth.platform());
    // Not over yet: the answer is looked at from the next frame on, even if the platform gave it
    // at once.
    return false;
  }

  void start(voice::IVoicePlatform& platform) {
    voice::IRtcInterface& rtc = platform.GetRTCInterface();
    room_.rtcIface_ = &rtc;
    room_.applyRtcGlobalSettings(rtc);
    local_ = platform.GetLocalUserId().value_or("");
    room_.game_.log("[VOICE] join room=" + room_.pendingRoomId + " local=" + (local_.empty() ? "null" : local_));
    // Notifications and audio are set up before JoinRoom is called, so that nothing the join
    // brings about can arrive ahead of them.
    room_.registerNotifies(rtc, local_, room_.pendingRoomId);
    room_.hooks_.prepareRoom(rtc.GetAudioInterface(), local_, room_.pendingRoomId);
    voice::JoinRoomOptions options;
    options.localUserId = local_;
    options.roomName = room_.pendingRoomId;
    options.clientBaseUrl = baseUrl_;
    options.participantToken = token_;
    // The test is an ordinary join with the echo flag, which lets the player hear their own voice.
    options.flags = room_.IsTesting ? voice::JoinRoomFlags::EnableEcho : voice::JoinRoomFlags::None;
    // The callback holds the shared answer and not the routine, so a late completion writes to
    // memory that still exists.
    rtc.JoinRoom(options, [answer = answer_](voice::VoiceResult r) { *answer = r; });
    waitingForAnswer_ = true;
    // The wait for the answer gets its full time, however long the wait for sign-in took.
    t_ = 0;
  }

  bool awaitAnswer(float dt) {
    if (!current()) {
      room_.leaveRoomOnSdk(room_.pendingRoomId);
      return true;
    }
    // An empty optional means that the platform has not answered; a failure is an answer too and
    // is handled below.
    if (!*answer_) {
      t_ += dt;
      if (t_ < JOIN_WAIT_S) return false;
      room_.joining = false;
      room_.IsTesting = false;
      room_.game_.logWarning("[VOICE] SDK khong tra loi JoinRoom trong 15s");
      room_.hooks_.onJoinFailed("Voice: hết thời gian vào phòng");
      return true;
    }
    // Cleared before the outcome is handled: joinFailed() may ask for a new grant, and onJoinOk()
    // drops grants while joining is set.
    room_.joining = false;
    room_.game_.log(std::string("[VOICE] JoinRoom result=") + voice::resultName(**answer_));
    if (**answer_ == voice::VoiceResult::Success) {
      room_.joined(local_);
    } else {
      room_.joinFailed(**answer_);
    }
    return true;
  }

  VoiceRoom& room_;
  const int gen_;
  const std::string baseUrl_;
  const std::string token_;
  std::string local_;
  float t_ = 0;
  bool waitingForAnswer_ = false;
  // Shared with the completion, which may come after the routine is gone.
  std::shared_ptr<std::optional<voice::VoiceResult>> answer_ = std::make_shared<std::optional<voice::VoiceResult>>();
};

void VoiceRoom::onJoinOk(const std::string& rid, const std::string& baseUrl, const std::string& token,
                         bool hardMuted) {
  game_.log("[VOICE] JOIN_OK room=" + rid + " baseUrl=" + baseUrl + " hardMuted=" + trueFalse(hardMuted));
  if (auth_.NativeUnavailable()) {
    game_.logWarning("[VOICE] bỏ JOIN_OK vì EOS native đang bị vô hiệu hóa");
    return;
  }
  // One join at a time: a grant that comes during a join or inside a room is logged and dropped.
  // Whoever wants a new grant accepted has to clear both states first, as onDisconnected() does
  // with roomId.
  if (joining || inRoom()) {
    game_.log(std::string("[VOICE] bỏ JOIN_OK: joining=") + trueFalse(joining) + " inRoom=" + trueFalse(inRoom()));
    return;
  }
  pendingRoomId = rid;
  ++joinGen;
  joining = true;
  // The lambda shares ownership of the routine, which therefore lives as long as the bootstrap
  // keeps the function.
  auto routine = std::make_shared<JoinRoutine>(*this, joinGen, baseUrl, token);
  boot_.Run([routine](float dt) { return routine->step(dt); });
}

void VoiceRoom::joined(const std::string& local) {
  // Set before the rest, since sendMicState() below sends nothing unless the room counts as
  // entered.
  roomId = pendingRoomId;
  auto& audio = rtcIface_->GetAudioInterface();
  hooks_.startMixer(audio, local, roomId);
  hooks_.startVoiceMode(true);
  // A test opens the microphone whatever the toggle says: with IsTesting true and the toggle off,
  // the call is setMicMuted(false).
  hooks_.setMicMuted(!(IsTesting || hooks_.micActive()));
  hooks_.setSpeakerVolume(hooks_.speakerOn() ? VoiceConst::MASTER_ON_VOLUME : VoiceConst::MASTER_OFF_VOLUME);
  boot_.resumeAutoJoin();
  authRetryCount = 0;
  net_.sendMicState(hooks_.micActive() ? VoiceConst::MIC_ACTIVE : VoiceConst::MIC_MUTED);
  game_.log("[VOICE] Joined room " + roomId + " (mic " + onOff(hooks_.micActive()) + ", speaker " +
            onOff(hooks_.speakerOn()) + ")");
  game_.addInfo("Voice: đã vào phòng");
}

// Rejected authorization is retried without telling the player until authRetryCount reaches
// MAX_AUTH_RETRY; other failures are reported at once. The count is cleared by joined() and
// leave(), so it covers failures in a row.
void VoiceRoom::joinFailed(voice::VoiceResult result) {
  IsTesting = false;
  if (result == voice::VoiceResult::InvalidAuth) {
    if (authRetryCount < MAX_AUTH_RETRY) {
      ++authRetryCount;
      net_.sendJoin();  // the server answers with a fresh grant
    } else {
      hooks_.onJoinFailed("Voice: xác thực thất bại sau 3 lần thử");
    }
    return;
  }
  hooks_.onJoinFailed(std::string("Voice: không vào được phòng (") + voice::resultName(result) + ")");
}

// Works at any stage, in a room, during a join or with neither. It tells the server nothing; a
// caller leaving on the player's behalf sends that message itself, as the microphone test does.
void VoiceRoom::leave() {
  // Copied first, because the fields are cleared before the hooks and the platform need the names.
  const std::string oldRoom = roomId;
  const std::string oldPending = pendingRoomId;
  joining = false;
  // Ends a running JoinRoutine at its next step.
  ++joinGen;
  roomId.clear();
  pendingRoomId.clear();
  IsTesting = false;
  authRetryCount = 0;
  {
    // The lock covers just the two tables and is released before the hooks run, so they can look
    // up members without blocking on it.
    std::lock_guard lock(memberLock);
    memberPuidByChar.clear();
    memberMicStateByChar.clear();
  }
  hooks_.stopMixer();
  hooks_.stopRoom(oldRoom);
  hooks_.stopVoiceMode();
  // Null until a first join has got as far as the platform; before that there is nothing to leave
  // there.
  if (!rtcIface_) return;
  if (!oldRoom.empty()) leaveRoomOnSdk(oldRoom);
  // After a completed join both names are equal and the room is left once. During a first join
  // oldRoom is empty, so only the pending room is left.
  if (!oldPending.empty() && oldPending != oldRoom) leaveRoomOnSdk(oldPending);
}

void VoiceRoom::onKicked() {
  game_.startOKDlg("Bạn bị mời ra khỏi phòng thoại");
  leave();
}

void VoiceRoom::leaveRoomOnSdk(const std::string& rid) {
  voice::IVoicePlatform* platform = auth_.platform();
  // Without a usable, signed-in platform the call cannot be made, and the notification ids keep
  // their values.
  if (auth_.NativeUnavailable() || !platform || !auth_.Ready() || !rtcIface_) return;
  const std::string local = platform->GetLocalUserId().value_or("");
  rtcIface_->LeaveRoom(local, rid, nullptr);
  // Zero means not registered. Resetting the id keeps a second call, which leave() can make, from
  // removing the same registration twice.
  if (notifyDisconnected != 0) {
    rtcIface_->RemoveNotifyDisconnected(notifyDisconnected);
    notifyDisconnected = 0;
  }
  if (notifyParticipant != 0) {
    rtcIface_->RemoveNotifyParticipantStatusChanged(notifyParticipant);
    notifyParticipant = 0;
  }
}

void VoiceRoom::applyRtcGlobalSettings(voice::IRtcInterface& rtc) {
  // A setting that throws is logged and the join goes on with whatever was applied before it.
  try {
    // The keys are negative, so "False" turns the feature on. Their spelling is the platform's own
    // and must stay as it is.
    rtc.SetSetting("DisableEchoCancelation", "False");
    rtc.SetSetting("DisableNoiseSupression", "False");
    rtc.SetSetting("DisableAutoGainControl", "False");
    game_.log("[VOICE] applyRtcGlobalSettings: EchoCancelation=ON, NoiseSupression=ON, AGC=ON");
  } catch (const std::exception& e) {
    game_.logWarning(std::string("[VOICE] applyRtcGlobalSettings warning: ") + e.what());
  }
}

void VoiceRoom::registerNotifies(voice::IRtcInterface& rtc, const std::string& local, const std::string& rid) {
  notifyDisconnected =
      rtc.AddNotifyDisconnected(local, rid, [this](const voice::DisconnectedInfo& info) { onDisconnected(info); });
  // Registered so the platform keeps the room's member list; its events change nothing here.
  notifyParticipant = rtc.AddNotifyParticipantStatusChanged(local, rid, [](const voice::ParticipantStatusInfo&) {});
}

void VoiceRoom::onDisconnected(const voice::DisconnectedInfo& info) {
  // Only lost authorization inside a room leads to a new request. Clearing roomId below is what
  // lets onJoinOk() accept the fresh grant.
  if (info.resultCode != voice::VoiceResult::InvalidAuth || !inRoom()) return;
  const std::string rid = roomId;
  roomId.clear();  // the member table stays for the fresh grant
  hooks_.stopMixer();
  hooks_.stopRoom(rid);
  net_.sendJoin();
}

void VoiceRoom::setMember(int32_t charId, const std::string& puid) {
  std::lock_guard lock(memberLock);
  memberPuidByChar[charId] = puid;
  // Does nothing when a state is already stored, so one that arrived ahead of the member entry, or
  // before its id was updated, is kept.
  memberMicStateByChar.try_emplace(charId, VoiceConst::MIC_UNAVAILABLE);
}

void VoiceRoom::removeMember(int32_t charId, const std::string&) {
  std::lock_guard lock(memberLock);
  memberPuidByChar.erase(charId);
  memberMicStateByChar.erase(charId);
}

// The state is stored even for an id that is not in the member table yet; hasMember() does not
// count such an entry.
void VoiceRoom::setMemberMicState(int32_t charId, int8_t state) {
  std::lock_guard lock(memberLock);
  memberMicStateByChar[charId] = state;
}

int8_t VoiceRoom::memberMicState(int32_t charId) const {
  std::lock_guard lock(memberLock);
  auto it = memberMicStateByChar.find(charId);
  return it == memberMicStateByChar.end() ? VoiceConst::MIC_UNAVAILABLE : it->second;
}

bool VoiceRoom::hasMember(int32_t charId) const {
  std::lock_guard lock(memberLock);
  return memberPuidByChar.contains(charId);
}

std::string VoiceRoom::puidOf(int32_t charId) const {
  std::lock_guard lock(memberLock);
  auto it = memberPuidByChar.find(charId);
  // Empty stands for an unknown member, which the mixer skips.
  return it == memberPuidByChar.end() ? std::string() : it->second;
}

// Returns a copy, so callers can loop over it and use the other lookups, which take the lock
// themselves.
std::vector<int32_t> VoiceRoom::memberCharIds() const {
  std::lock_guard lock(memberLock);
  std::vector<int32_t> ids;
  for (const auto& [id, puid] : memberPuidByChar) ids.push_back(id);
  return ids;
}

}  // namespace kvo
