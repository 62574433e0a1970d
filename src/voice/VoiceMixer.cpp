/*
 * Turns the distance between characters into playback volumes and switches reception off for
 * members who cannot be heard. start() must come before updateGains(), as it stores the own id
 * that the loop skips. Volumes and reception are sent on change, measured against what was sent or
 * recorded before.
 */
#include "voice/VoiceMixer.h"

#include "voice/audio/ProximityGain.h"

namespace kvo {

void VoiceMixer::start(const std::string& localUserId) {
  stop();
  localPuid = localUserId;
}

void VoiceMixer::stop() {
  appliedGains_.clear();
  farState.clear();
}

bool VoiceMixer::isFar(int32_t charId) const {
  const auto it = farState.find(charId);
  return it != farState.end() && it->second;
}

float VoiceMixer::computeGain(int32_t charId) const {
  if (room_.isTesting()) return 1.0f;
  const auto own = map_.ownPosition();
  const auto other = map_.positionOf(charId);
  // A member whose character is not on the map is silent, and so is everybody while the own
  // position is unknown.
  if (!own || !other) return 0.0f;
  return audio::proximityGain(own->cx, own->cy, other->cx, other->cy);
}

void VoiceMixer::updateGains() {
  if (!room_.inRoom()) return;
  std::map<int32_t, bool> nextFar;
  for (const int32_t charId : room_.memberCharIds()) {
    const std::string puid = room_.puidOf(charId);
    if (puid.empty() || puid == localPuid) continue;
    const float gain = computeGain(charId);
    const auto sent = appliedGains_.find(charId);
    // The comparison is with the gain last sent, so small steps add up until they are worth
    // sending. A gain of 0.5 goes out as volume 25.
    if (sent == appliedGains_.end() || audio::gainWorthSending(sent->second, gain)) {
      appliedGains_[charId] = gain;
      audio_.setParticipantVolume(puid, gain * PARTICIPANT_NOMINAL_VOLUME);
    }
    const bool far = gain <= 0.0f;
    // A member without an entry counts as near, so the first update sends a switch just for those
    // out of hearing.
    if (far != isFar(charId)) audio_.setReceiveEnabled(puid, !far);
    nextFar[charId] = far;
  }
  // Replacing the whole map drops the entries of members who have left.
  farState = std::move(nextFar);
}

}  // namespace kvo
