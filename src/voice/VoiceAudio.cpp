/*
 * Passes the player's audio settings on to the platform and remembers the volumes for later use.
 * EnsureIface finds the interface and local user once and caches them; prepareRoom sets them
 * together with the room, and stopRoom clears the room alone. Calls about sending, output volume
 * or participants therefore need a prepared room, while microphone volume and device choices need
 * only the interface and user.
 */
#include "voice/VoiceAudio.h"

#include <algorithm>
#include <exception>

#include "platform/base/mSystem.h"
#include "voice/EosAuth.h"
#include "voice/IVoiceGame.h"
#include "voice/VoiceDevices.h"

namespace kvo {

namespace {
const char* trueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

// Null until the platform is up and the sign-in is done, so callers can simply try again later.
// Once found, the interface is returned from the cache without asking the platform again.
voice::IRtcAudioInterface* VoiceAudio::EnsureIface() {
  if (auth_.NativeUnavailable()) return nullptr;
  if (!audio) {
    try {
      voice::IVoicePlatform* platform = auth_.platform();
      if (!platform || !platform->HasPlatformInterface() || !auth_.Ready()) return nullptr;
      // Set before audio: if the next line throws, audio stays null and the next call looks both
      // up afresh.
      local = platform->GetLocalUserId();
      audio = &platform->GetRTCInterface().GetAudioInterface();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return audio;
}

// The interface, user and room are stored first because the setters called below test them and
// would otherwise skip their work.
void VoiceAudio::prepareRoom(voice::IRtcAudioInterface& iface, const std::string& userId, const std::string& rid) {
  audio = &iface;
  local = userId.empty() ? std::nullopt : std::optional(userId);
  roomId = rid;
  if (local) {
    notifySpeaking = iface.AddNotifyParticipantUpdated(*local, rid, [this, rid](const voice::ParticipantUpdatedInfo& info) {
      // Reacts only to updates that say someone speaks in this room; the end of speech is not
      // passed on.
      if (info.roomName == rid && info.speaking && onSpeaking) onSpeaking();
    });
  }
  applyMicVolume();
  setSpeakerVolume(speakerVolume);
  if (!devices_) return;
  if (!devices_->selectedInputId.empty()) {
    setInputDevice(devices_->selectedInputId);
  } else {
    // With no choice made, the default is requested explicitly, whereas an output without a choice
    // is left as it is.
    setInputDevice(std::nullopt);
    devices_->refresh();
  }
  if (!devices_->selectedOutputId.empty()) setOutputDevice(devices_->selectedOutputId);
}

// Works from the stored notification id, where 0 means none, and ignores the room id passed in. An
// empty roomId then turns the room-bound calls into no-ops.
void VoiceAudio::stopRoom(const std::string&) {
  if (notifySpeaking != 0 && audio) audio->RemoveNotifyParticipantUpdated(notifySpeaking);
  notifySpeaking = 0;
  roomId.clear();
}

void VoiceAudio::setMicMuted(bool muted) {
  game_.log(std::string("[VOICE] setMicMuted muted=") + trueFalse(muted) + " (roomId=" + roomId + ")");
  if (!roomId.empty()) updateSending(muted ? voice::AudioStatus::Disabled : voice::AudioStatus::Enabled);
}

void VoiceAudio::updateSending(voice::AudioStatus status) {
  if (!inRoomWithUser()) return;
  audio->UpdateSending(*local, roomId, status, nullptr);
}

// The value is kept even outside a room; prepareRoom applies it on the next join.
void VoiceAudio::setSpeakerVolume(float volume) {
  speakerVolume = volume;
  if (!inRoomWithUser()) return;
  audio->SetAudioOutputSettings(*local, std::nullopt, volume);
}

void VoiceAudio::setReceiveEnabled(const std::string& puid, bool enabled) {
  if (!inRoomWithUser() || puid.empty()) return;
  audio->UpdateReceiving(*local, roomId, puid, enabled, nullptr);
}

void VoiceAudio::setParticipantVolume(const std::string& puid, float volume) {
  if (!inRoomWithUser() || puid.empty()) return;
  audio->UpdateParticipantVolume(*local, roomId, puid, std::clamp(volume, 0.0f, 100.0f), nullptr);
}

// Limits how often a dragged slider reaches the platform. With changes at 0, 60 and 120 ms, the
// first and third are sent and the second is only stored, so flushMicVolume must follow the last
// change to be sure it arrives.
void VoiceAudio::setMicVolume(float pct) {
  micVolume = std::clamp(pct, 0.0f, 100.0f);
  const int64_t now = mSystem::currentTimeMillis();
  if (lastVolApply && now - *lastVolApply < MIC_VOLUME_INTERVAL_MS) return;
  lastVolApply = now;
  applyMicVolume();
}

// Forgetting the last send time also lets the next setMicVolume go out at once.
void VoiceAudio::flushMicVolume() {
  lastVolApply.reset();
  applyMicVolume();
}

void VoiceAudio::applyMicVolume() {
  if (!EnsureIface() || !local) return;
  audio->SetAudioInputSettings(*local, std::nullopt, micVolume, true);
}

void VoiceAudio::setInputDevice(const std::optional<std::string>& deviceId) {
  if (!EnsureIface() || !local) return;
  const bool none = !deviceId || deviceId->empty();
  audio->SetInputDeviceSettings(*local, none ? std::nullopt : deviceId, true, nullptr);
}

// An empty id is ignored here, so this call cannot return the output to the system default.
void VoiceAudio::setOutputDevice(const std::string& deviceId) {
  if (!EnsureIface() || !local || deviceId.empty()) return;
  audio->SetOutputDeviceSettings(*local, deviceId, [this, deviceId](voice::VoiceResult result) {
    if (result == voice::VoiceResult::Success) {
      game_.log("[VOICE] setOutputDevice OK: " + deviceId);
    } else {
      game_.logWarning(std::string("[VOICE] setOutputDevice LOI ") + voice::resultName(result) + ": " + deviceId);
    }
  });
}

void VoiceAudio::queryInputDevices(DevicesDone done) { queryDevices(false, std::move(done)); }
void VoiceAudio::queryOutputDevices(DevicesDone done) { queryDevices(true, std::move(done)); }

// Answers none when the query cannot start or copying the devices throws. A failure result from
// the platform gives an empty list instead, as copyDevices returns one.
void VoiceAudio::queryDevices(bool output, DevicesDone done) {
  voice::IRtcAudioInterface* iface = EnsureIface();
  if (!iface || !local) return done(std::nullopt);
  auto complete = [iface, output, done](voice::VoiceResult result) {
    DeviceList list;
    try {
      list = copyDevices(*iface, result, output);
    } catch (const std::exception&) {
      list.reset();
    }
    done(std::move(list));
  };
  try {
    if (output) {
      iface->QueryOutputDevicesInformation(complete);
    } else {
      iface->QueryInputDevicesInformation(complete);
    }
  } catch (const std::exception&) {
    done(std::nullopt);
  }
}

std::vector<VoiceAudio::DeviceInfo> VoiceAudio::copyDevices(const voice::IRtcAudioInterface& iface,
                                                            voice::VoiceResult result, bool output) {
  std::vector<DeviceInfo> list;
  if (result != voice::VoiceResult::Success) return list;
  const uint32_t count = output ? iface.GetOutputDevicesCount() : iface.GetInputDevicesCount();
  for (uint32_t i = 0; i < count; ++i) {
    const auto info = output ? iface.CopyOutputDeviceInformationByIndex(i) : iface.CopyInputDeviceInformationByIndex(i);
    // An entry is dropped only if it cannot be copied or has neither id nor name; one with just a
    // name stays, so the list may be shorter than count.
    if (!info || (info->deviceId.empty() && info->deviceName.empty())) continue;
    list.push_back({info->deviceId, info->deviceName, info->defaultDevice});
  }
  return list;
}

}  // namespace kvo
