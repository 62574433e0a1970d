/*
 * Adapts the voice platform's interface to the audio engine, translating device lists, frames and
 * participant names. Each platform participant gets an engine number on the first frame played,
 * and that number selects its slot in the mixer. Captured frames go the other way when the
 * platform collects them from the pipeline's outbox.
 */
#include "voice/audio/EngineVoiceMedia.h"

#include <algorithm>

namespace kvo::audio {

namespace {

std::vector<voice::AudioDeviceInfo> toPlatform(const std::vector<AudioDeviceInfo>& devices) {
  std::vector<voice::AudioDeviceInfo> out;
  for (const auto& d : devices) out.push_back({d.isDefault, d.id, d.name});
  return out;
}

bool listed(const std::vector<AudioDeviceInfo>& devices, const std::string& id) {
  return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == id; });
}

}  // namespace

EngineVoiceMedia::EngineVoiceMedia(AudioEngine& engine, ClockFn now)
    : engine_(engine), now_(std::move(now)) {
  engine_.startOutput();
}

std::vector<voice::AudioDeviceInfo> EngineVoiceMedia::inputDevices() {
  return toPlatform(engine_.inputDevices());
}

std::vector<voice::AudioDeviceInfo> EngineVoiceMedia::outputDevices() {
  return toPlatform(engine_.outputDevices());
}

// An id that is not listed is refused before the engine is touched, so the present device stays in
// use. While the microphone is not wanted the id is just stored and the result is true. Asking for
// the default also returns true when it fails to open, since the id stays empty.
bool EngineVoiceMedia::useInputDevice(const std::optional<std::string>& deviceId) {
  const std::string id = deviceId.value_or("");
  if (!id.empty() && !listed(engine_.inputDevices(), id)) return false;
  engine_.setInputDevice(id);
  return engine_.inputDevice() == id;  // a device that would not open fell back
}

bool EngineVoiceMedia::useOutputDevice(const std::optional<std::string>& deviceId) {
  const std::string id = deviceId.value_or("");
  if (!id.empty() && !listed(engine_.outputDevices(), id)) return false;
  engine_.setOutputDevice(id);
  return engine_.outputDevice() == id;
}

std::vector<voice::EncodedFrame> EngineVoiceMedia::takeCaptured() {
  std::vector<voice::EncodedFrame> frames;
  EncodedFrame captured;
  while (engine_.capture().popEncoded(captured)) {
    // Just the used part of the fixed-size buffer is copied; the capture sequence number is not
    // passed on.
    frames.push_back({{captured.bytes.begin(), captured.bytes.begin() + captured.size}, false});
  }
  return frames;
}

void EngineVoiceMedia::play(const std::string& participantId, const voice::EncodedFrame& frame, float volume) {
  auto [it, added] = streams_.try_emplace(participantId);
  Stream& stream = it->second;
  if (added) {
    // Numbers start at 1 because 0 means no participant. Someone who is forgotten and comes back
    // gets a new number, so packets still queued under the old one are discarded by the mixer.
    stream.id = nextId_++;
    if (!engine_.mixer().addParticipant(stream.id)) {
      // More voices than the mixer holds: this one stays unheard until someone leaves.
      streams_.erase(it);
      return;
    }
  }
  engine_.mixer().setVolume(stream.id, volume);
  engine_.mixer().pushPacket(stream.id, stream.nextSequence++, frame.opus, now_());
}

void EngineVoiceMedia::forget(const std::string& participantId) {
  const auto it = streams_.find(participantId);
  if (it == streams_.end()) return;
  engine_.mixer().removeParticipant(it->second.id);
  streams_.erase(it);
}

bool EngineVoiceMedia::isSpeaking(const std::string& participantId) const {
  const uint32_t id = engineIdOf(participantId);
  return id != 0 && engine_.mixer().speaking(id);
}

uint32_t EngineVoiceMedia::engineIdOf(const std::string& participantId) const {
  const auto it = streams_.find(participantId);
  return it == streams_.end() ? 0 : it->second.id;
}

}  // namespace kvo::audio
