/*
 * Switches Android's audio manager between communication and normal mode, choosing the loudspeaker
 * or not on the way in. StartVoiceMode and StopVoiceMode form a pair guarded by one flag, so a
 * repeated call of either does nothing. Exceptions from the manager are logged and go no further.
 */
#include "voice/PlatformAudioController.h"

#include <exception>
#include <string>

#include "platform/base/mSystem.h"

namespace kvo {

namespace {

const char* shown(bool value) { return value ? "True" : "False"; }

// A query that throws counts as false.
template <class Query>
bool askOrFalse(Query query) {
  try {
    return query();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Needs a manager; the caller has ruled out null. Each query is guarded by itself, so one that
// throws does not keep the next from being asked.
bool PlatformAudioController::headsetConnected() {
  return askOrFalse([&] { return manager_->isWiredHeadsetOn(); }) ||
         askOrFalse([&] { return manager_->isBluetoothA2dpOn(); }) ||
         askOrFalse([&] { return manager_->isBluetoothScoOn(); });
}

// The flag records the request, not its success: after a partly failed start, StopVoiceMode still
// restores the normal mode.
void PlatformAudioController::StartVoiceMode(bool speakerphone) {
  if (isInVoiceMode) return;
  isInVoiceMode = true;  // stays on even if a step below fails
  if (!manager_) {
    mSystem::debug(std::string("[VOICE] StartVoiceMode: no Android audio manager here; would set "
                             "mode=3 (COMMUNICATION), speaker=") + shown(speakerphone));
    return;
  }
  try {
    manager_->setMode(AndroidAudioManager::MODE_IN_COMMUNICATION);
    const bool headset = headsetConnected();
    // A headset overrides the wish: speakerphone true with a headset connected gives false.
    const bool loudspeaker = speakerphone && !headset;
    manager_->setSpeakerphoneOn(loudspeaker);
    mSystem::log(std::string("[VOICE] Android StartVoiceMode OK: mode=3 (COMMUNICATION), speaker=") +
                 shown(loudspeaker) + ", headset=" + shown(headset));
  } catch (const std::exception& e) {
    mSystem::warn(std::string("[VOICE] Android StartVoiceMode exception: ") + e.what());
  }
}

void PlatformAudioController::StopVoiceMode() {
  if (!isInVoiceMode) return;
  isInVoiceMode = false;
  if (!manager_) {
    mSystem::debug("[VOICE] StopVoiceMode: no Android audio manager here; would set mode=0 (NORMAL)");
    return;
  }
  try {
    // Undoes both settings made by StartVoiceMode, the loudspeaker first.
    manager_->setSpeakerphoneOn(false);
    manager_->setMode(AndroidAudioManager::MODE_NORMAL);
    mSystem::log("[VOICE] Android StopVoiceMode OK: mode=0 (NORMAL)");
  } catch (const std::exception& e) {
    mSystem::warn(std::string("[VOICE] Android StopVoiceMode exception: ") + e.what());
  }
}

}  // namespace kvo
