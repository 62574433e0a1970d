/*
 * Advances all voice work from one per-frame call: platform first, then queued routines, then room
 * upkeep and auto-join. Routines let start-up wait across frames without blocking, and the game's
 * screen, map and zone decide when a room is left. The auto-join timer, delay, attempt count and
 * suspension are shared state that is reset together on such changes.
 */
#include "voice/VoiceBootstrap.h"

#include <algorithm>
#include <cmath>

#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "voice/VoiceConst.h"

namespace kvo {

// net_ is built before auth_ and room_, which take references to it, so it learns of them
// afterwards through attach.
VoiceBootstrap::VoiceBootstrap(IVoiceGame& game, IVoiceRoomHooks& hooks, EosAuth::PlatformFactory factory)
    : game_(game),
      hooks_(hooks),
      net_(game, hooks),
      auth_(*this, net_, game, std::move(factory)),
      room_(*this, auth_, net_, game, hooks) {
  net_.attach(auth_, room_);
}

// Once native voice is off, a routine is dropped without ever being called.
void VoiceBootstrap::Run(Routine routine) {
  if (auth_.NativeUnavailable()) return;
  routines_.push_back(std::move(routine));
}

void VoiceBootstrap::suspendAutoJoin() {
  autoJoinSuspended = true;
  autoJoinTimer = 0;
}

void VoiceBootstrap::resumeAutoJoin() {
  autoJoinSuspended = false;
  autoJoinDelay = AUTO_JOIN_FIRST_DELAY;
  autoJoinTimer = 0;
  autoJoinAttempts = 0;
}

void VoiceBootstrap::resetAutoJoin() {
  autoJoinTimer = 0;
  autoJoinAttempts = 0;
  autoJoinDelay = AUTO_JOIN_FIRST_DELAY;
  autoJoinSuspended = false;
}

void VoiceBootstrap::runRoutines(float dt) {
  // A routine may start others; they first run in the next frame.
  std::vector<Routine> running;
  running.swap(routines_);
  for (auto& routine : running) {
    // Unfinished routines go back behind those started during this pass.
    if (!routine(dt)) routines_.push_back(std::move(routine));
  }
}

// Moves at most 1.5 per second: from 1.0 to 0.75 takes about 0.17 s, or 0.024 per 16 ms frame.
void VoiceBootstrap::glideMasterVolume(float dt) {
  const float target = room_.inRoom() && hooks_.speakerOn() ? ROOM_MASTER_VOLUME : 1.0f;
  float volume = game_.masterVolume();
  if (std::fabs(volume - target) > 0.005f) {
    const float stepMax = MASTER_GLIDE_PER_S * dt;
    volume = volume < target ? std::min(target, volume + stepMax) : std::max(target, volume - stepMax);
  }
  game_.setMasterVolume(volume);
}

void VoiceBootstrap::leaveIfInRoom() {
  if (!room_.inRoom() && !room_.isJoining()) return;
  room_.leave();
  net_.sendLeave();
}

void VoiceBootstrap::update(float dt) {
  // Runs before the availability check, so the volume still glides to its target after voice has
  // been disabled.
  glideMasterVolume(dt);
  if (auth_.NativeUnavailable()) return;
  auth_.tickPlatform();
  runRoutines(dt);
  if (room_.inRoom()) {
    gainTimer += dt;
    if (gainTimer >= VoiceConst::GAIN_UPDATE_INTERVAL) {
      gainTimer = 0;
      hooks_.updateGains();
    }
  }
  if (!game_.inGameScreen()) {
    leaveIfInRoom();
    auth_.ResetSession();
    resetAutoJoin();
    lastMapId = lastZoneId = -1;
    return;
  }
  const int mapId = game_.mapID();
  const int zoneId = game_.zoneID();
  // A last map of -1 marks the first frame on the game screen, which must not count as a map
  // change.
  if (lastMapId != -1 && (mapId != lastMapId || zoneId != lastZoneId)) {
    leaveIfInRoom();
    resetAutoJoin();
  }
  lastMapId = mapId;
  lastZoneId = zoneId;
  autoJoin(dt);
}

// The timer stands still while a condition is unmet. Attempts follow waits of 1.5, 3 and 6 s; the
// delay then doubles to 12, is capped at 10, and when that runs out auto-join suspends itself and
// reports the failure.
void VoiceBootstrap::autoJoin(float dt) {
  if (room_.inRoom() || room_.isJoining()) {
    autoJoinTimer = 0;
    return;
  }
  if (!hooks_.speakerOn() || autoJoinSuspended || !auth_.Ready() || !game_.isConnected()) return;
  autoJoinTimer += dt;
  if (autoJoinTimer < autoJoinDelay) return;
  autoJoinTimer = 0;
  if (autoJoinAttempts >= AUTO_JOIN_ATTEMPTS) {
    suspendAutoJoin();
    hooks_.onJoinFailed("Voice: thử lại 3 lần không thành công");
    return;
  }
  ++autoJoinAttempts;
  autoJoinDelay = std::min(autoJoinDelay * 2, AUTO_JOIN_MAX_DELAY);
  net_.sendRegister();
  net_.sendJoin();
}

// The room is kept; onResume restores the voice mode, and update glides the volume down again.
void VoiceBootstrap::onPause() {
  if (hooks_.isInVoiceMode()) hooks_.stopVoiceMode();
  game_.setMasterVolume(1.0f);
}

void VoiceBootstrap::onResume() {
  if (room_.inRoom() && hooks_.speakerOn()) hooks_.startVoiceMode(true);
}

void VoiceBootstrap::onQuit() {
  hooks_.stopVoiceMode();
  game_.setMasterVolume(1.0f);
}

}  // namespace kvo
