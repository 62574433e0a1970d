/*
 * Runs the microphone and the output as two Sides sharing the same open, close and recovery code.
 * A setter or start call opens a device at once and leaves its events in pending_; tick hands
 * those over, then replaces lost devices, retries wanted ones that are closed and adds newly
 * blocked participants. A Side's wanted flag says whether it should be open and its handle whether
 * it is, so the two differ while retries run. The mixer and the capture pipeline share one echo
 * reference, which carries played sound to the echo canceller.
 */
#include "voice/audio/AudioEngine.h"

#include "platform/base/mSystem.h"

namespace kvo::audio {

namespace {

const char* sideName(bool capture) { return capture ? "microphone" : "output"; }

std::string shownName(const std::string& id) { return id.empty() ? "default" : id; }

}  // namespace

std::string audioEventNotice(const AudioEvent& event) {
  switch (event.kind) {
    case AudioEvent::Kind::InputFellBack:
      return "Mất kết nối mic, chuyển về mic mặc định";
    case AudioEvent::Kind::OutputFellBack:
      return "Mất kết nối loa, chuyển về loa mặc định";
    case AudioEvent::Kind::DeviceFailed:
      return event.capture ? "Không mở được mic" : "Không mở được loa";
    case AudioEvent::Kind::ParticipantBlocked:
      return {};
  }
  return {};
}

AudioEngine::AudioEngine(AudioHost& host)
    : host_(host), mixer_(&echoReference_), capture_(&echoReference_) {}

// Devices must close before the members go: until close returns, a device thread may still call a
// sink that uses the mixer or the pipeline.
AudioEngine::~AudioEngine() {
  close(input_);
  close(output_);
}

void AudioEngine::close(Side& side) {
  host_.close(side.handle);
  side.handle = 0;
}

// Tries the chosen device, then the system default. After a fall-back chosenId is empty, so later
// retries go to the default and not to the device given up.
void AudioEngine::open(Side& side, std::vector<AudioEvent>& events) {
  std::string error;
  side.handle = host_.open(side.capture, side.chosenId, side.sink, error);
  if (side.handle == 0 && !side.chosenId.empty()) {
    mSystem::warn("[VOICE] cannot open " + std::string(sideName(side.capture)) + " " +
                 side.chosenId + ": " + error + "; using the system default");
    events.push_back({side.capture ? AudioEvent::Kind::InputFellBack
                                   : AudioEvent::Kind::OutputFellBack,
                      side.chosenId});
    side.chosenId.clear();
    side.handle = host_.open(side.capture, side.chosenId, side.sink, error);
  }
  if (side.handle == 0) {
    // Report the first failure only; quiet retries follow every second.
    if (side.retryAtMs == 0) {
      mSystem::warn("[VOICE] cannot open the default " + std::string(sideName(side.capture)) +
                   ": " + error);
      events.push_back({AudioEvent::Kind::DeviceFailed, {}, 0, StreamBlock::None, side.capture});
    }
    // nowMs_ is the time of the last tick: after a failure at 5000 the first tick at 6000 or later
    // tries again. A non-zero value also marks the failure as reported.
    side.retryAtMs = nowMs_ + kReopenIntervalMs;
    return;
  }
  side.retryAtMs = 0;
  if (side.capture) capture_.restart();
}

void AudioEngine::reopenIfChosen(Side& side) {
  if (!side.wanted) return;
  close(side);
  // Zero makes a failure under the new choice count as a first one, so it is reported again.
  side.retryAtMs = 0;
  open(side, pending_);
}

void AudioEngine::setInputDevice(const std::string& id) {
  input_.chosenId = id;
  reopenIfChosen(input_);
}

void AudioEngine::setOutputDevice(const std::string& id) {
  output_.chosenId = id;
  reopenIfChosen(output_);
}

void AudioEngine::startOutput() {
  if (output_.wanted) return;
  output_.wanted = true;
  open(output_, pending_);
}

void AudioEngine::stopOutput() {
  output_.wanted = false;
  close(output_);
}

void AudioEngine::setSending(bool on) {
  capture_.setSending(on);
  if (on == input_.wanted) return;
  input_.wanted = on;
  if (on) {
    input_.retryAtMs = 0;
    open(input_, pending_);
  } else {
    close(input_);
  }
}

void AudioEngine::checkSide(Side& side, std::vector<AudioEvent>& events) {
  if (side.handle != 0 && host_.lost(side.handle)) {
    mSystem::log("[VOICE] " + std::string(sideName(side.capture)) + " " +
                 shownName(side.chosenId) + " went away; using the system default");
    close(side);
    events.push_back({side.capture ? AudioEvent::Kind::InputFellBack
                                   : AudioEvent::Kind::OutputFellBack,
                      side.chosenId});
    side.chosenId.clear();
    side.retryAtMs = 0;
    open(side, events);
    return;
  }
  if (side.wanted && side.handle == 0 && nowMs_ >= side.retryAtMs) open(side, events);
}

std::vector<AudioEvent> AudioEngine::tick(int64_t nowMs) {
  // Set before the checks, because open works out the next retry time from it.
  nowMs_ = nowMs;
  std::vector<AudioEvent> events = std::move(pending_);
  // A moved-from vector has no specified content, so it is emptied before it collects new events.
  pending_.clear();
  checkSide(input_, events);
  checkSide(output_, events);
  for (const auto& [id, reason] : mixer_.takeNewBlocks()) {
    mSystem::log("[VOICE] participant " + std::to_string(id) + " muted: " + streamBlockName(reason));
    events.push_back({AudioEvent::Kind::ParticipantBlocked, {}, id, reason});
  }
  return events;
}

}  // namespace kvo::audio
