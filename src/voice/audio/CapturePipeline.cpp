/*
 * Turns device blocks of any size into encoded 20 ms frames. Each full frame goes through the
 * speech processor together with one frame of speaker sound, then gets the microphone gain, the
 * speaking check and, while sending, the encoder and the outbox. Cleaning goes on while sending is
 * off.
 */
#include "voice/audio/CapturePipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvo::audio {

CapturePipeline::CapturePipeline(EchoReference* echoReference) : echoReference_(echoReference) {}

void CapturePipeline::setMicVolume(float percent) {
  micGain_.store(std::clamp(percent, 0.0f, 100.0f) / 100.0f);
}

// Block sizes need not match the frame: 2000 samples into an empty buffer give two frames and
// leave 80 for the next call.
void CapturePipeline::onCaptured(const float* samples, size_t count) {
  while (count > 0) {
    const size_t n = std::min(count, kFrameSize - pendingFill_);
    std::memcpy(pending_.data() + pendingFill_, samples, n * sizeof(float));
    pendingFill_ += n;
    samples += n;
    count -= n;
    if (pendingFill_ == kFrameSize) {
      processFrame();
      pendingFill_ = 0;
    }
  }
}

const Frame& CapturePipeline::nextReference() {
  if (!echoReference_) {
    reference_.fill(0.0f);
    return reference_;
  }
  // The speaker runs a little ahead of the microphone; never let that lead grow past the
  // echo tail the canceller can model.
  while (echoReference_->size() > kMaxReferenceLead) echoReference_->drop();
  if (!echoReference_->pop(reference_)) reference_.fill(0.0f);
  return reference_;
}

void CapturePipeline::processFrame() {
  if (restart_.exchange(false)) processor_.reset();
  processor_.process(pending_, nextReference(), cleaned_);
  const float gain = micGain_.load(std::memory_order_relaxed);
  double energy = 0.0;
  for (float& s : cleaned_) {
    s *= gain;
    energy += static_cast<double>(s) * s;
  }
  const bool on = sending_.load(std::memory_order_relaxed);
  speaking_.store(on && std::sqrt(energy / kFrameSamples) >= kSpeakingLevel);
  // Counted before the early returns, so a frame that is not sent still uses up its number.
  const uint64_t sequence = sequence_++;
  if (!on) return;
  const auto packet = encoder_.encode(cleaned_);
  if (packet.empty()) return;
  EncodedFrame frame;
  frame.sequence = sequence;
  frame.size = static_cast<uint16_t>(packet.size());
  std::memcpy(frame.bytes.data(), packet.data(), packet.size());
  outbox_.push(frame);  // a sender that stopped taking packets loses the newest
}

}  // namespace kvo::audio
