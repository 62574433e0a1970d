#pragma once
// The microphone side of voice: captured samples gathered into 20 ms frames, cleaned
// against the echo of the speaker, scaled by the microphone volume and, while sending is on,
// encoded into the outgoing queue.
//
// Threads: the capture device's thread feeds it, one sender thread takes the packets, the
// frame thread switches sending and volume. Only atomics and lock-free queues join them.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "voice/audio/AudioFormat.h"
#include "voice/audio/PlaybackMixer.h"
#include "voice/audio/SpeechProcessor.h"
#include "voice/audio/SpscRing.h"
#include "voice/audio/VoiceEncoder.h"

namespace kvo::audio {

class CapturePipeline {
 public:
  // RMS of a cleaned frame above which the player counts as speaking (about -40 dBFS).
  static constexpr float kSpeakingLevel = 0.01f;
  // Frames of speaker output the echo reference may run ahead of the microphone.
  static constexpr size_t kMaxReferenceLead = 4;

  explicit CapturePipeline(EchoReference* echoReference = nullptr);

  // Capture thread.
  void onCaptured(const float* samples, size_t count);

  // Sender thread. Packets come one per 20 ms, sequence numbers counting every frame
  // captured (sent or not), so a receiver sees a pause as a jump.
  bool popEncoded(EncodedFrame& out) { return outbox_.pop(out); }

  // Frame thread.
  void setSending(bool on) { sending_.store(on); }
  bool sending() const { return sending_.load(); }
  // Percent, 0 to 100; 100 sends the cleaned microphone unchanged, 0 sends silence.
  void setMicVolume(float percent);
  bool speaking() const { return speaking_.load(); }
  // Forgets the echo path (a new device was opened); taken up by the capture thread.
  void restart() { restart_.store(true); }

 private:
  void processFrame();
  const Frame& nextReference();

  EchoReference* echoReference_;
  SpeechProcessor processor_;
  VoiceEncoder encoder_;
  SpscRing<EncodedFrame, 64> outbox_;
  std::atomic<bool> sending_{false};
  std::atomic<float> micGain_{1.0f};
  std::atomic<bool> speaking_{false};
  std::atomic<bool> restart_{false};
  // Capture thread only.
  Frame pending_{};
  size_t pendingFill_ = 0;
  Frame reference_{};
  Frame cleaned_{};
  uint64_t sequence_ = 0;
};

}  // namespace kvo::audio
