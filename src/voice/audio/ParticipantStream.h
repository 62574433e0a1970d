#pragma once
// Everything heard from one remote participant: jitter buffer, decoder and the checks that
// silence a participant sending packets we cannot play.
#include <cstdint>
#include <span>

#include "voice/audio/JitterBuffer.h"
#include "voice/audio/VoiceDecoder.h"

namespace kvo::audio {

// Why a participant is no longer played. Values are stable: they cross threads as bytes.
enum class StreamBlock : uint8_t { None = 0, Undecodable = 1, OversizedFrame = 2, Flood = 3 };

const char* streamBlockName(StreamBlock block);

class ParticipantStream {
 public:
  // Bad packets tolerated before the participant is blocked: one damaged packet is not
  // worth silencing anyone, a stream of them is.
  static constexpr int kStrikesToBlock = 3;
  // RMS of a decoded frame above which the participant counts as speaking (about -40 dBFS).
  static constexpr float kSpeakingLevel = 0.01f;

  void reset();
  void receive(uint64_t sequence, std::span<const uint8_t> packet);
  // A packet too large to hold arrived (its bytes were not kept).
  void receiveOversized();
  // The next 20 ms into `out`; false (and silence) while quiet or blocked.
  bool render(Frame& out);

  StreamBlock blocked() const { return blocked_; }
  // Nothing queued or playing: a reset would change nothing audible.
  bool idle() const { return !jitter_.playing() && jitter_.queued() == 0; }
  // The last rendered frame held speech that actually arrived (not concealment).
  bool audible() const { return audible_; }

 private:
  void strike(StreamBlock reason);

  JitterBuffer jitter_;
  VoiceDecoder decoder_;
  StreamBlock blocked_ = StreamBlock::None;
  int strikes_ = 0;
  bool audible_ = false;
};

}  // namespace kvo::audio
