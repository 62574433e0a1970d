#pragma once
// The output side of voice: every received participant decoded, scaled by its own volume
// and summed, then the game's own sound on top, into the one output device of the process.
//
// Threads: the frame thread manages participants and volumes, one receive thread pushes
// packets, the output device's thread renders. They meet only through atomics and
// lock-free queues, so none of them ever waits for another.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "voice/audio/AudioFormat.h"
#include "voice/audio/FloodGuard.h"
#include "voice/audio/ParticipantStream.h"
#include "voice/audio/SpscRing.h"

namespace kvo::audio {

// What the output played, for the echo canceller of the microphone.
using EchoReference = SpscRing<Frame, 16>;

class PlaybackMixer {
 public:
  static constexpr size_t kMaxParticipants = 32;
  // A participant counts as speaking for this long after its last audible frame.
  static constexpr uint64_t kSpeakingHoldFrames = 10;
  // Volumes are 0 to 100; 50 plays a stream unchanged.
  static constexpr float kUnityVolume = 50.0f;

  explicit PlaybackMixer(EchoReference* echoReference = nullptr);

  // Frame thread. Ids are the voice server's participant numbers; 0 is never one.
  bool addParticipant(uint32_t id);
  void removeParticipant(uint32_t id);
  void removeAllParticipants();
  void setVolume(uint32_t id, float volume);
  void setReceiving(uint32_t id, bool receiving);
  void setOutputVolume(float volume);
  StreamBlock blocked(uint32_t id) const;
  bool speaking(uint32_t id) const;
  // Participants blocked since the last call, each reported once.
  std::vector<std::pair<uint32_t, StreamBlock>> takeNewBlocks();
  // Mono 48 kHz game sound for the next 20 ms; false when the output is already full.
  bool pushGameSound(const Frame& frame);

  // Receive thread (one at a time). Packets of unknown participants are ignored.
  void pushPacket(uint32_t id, uint64_t sequence, std::span<const uint8_t> opus,
                  FloodGuard::Clock::time_point now = FloodGuard::Clock::now());

  // Output thread: fills `count` samples.
  void render(float* out, size_t count);

 private:
  struct Packet {
    uint32_t id = 0;
    uint64_t sequence = 0;
    uint16_t size = 0;
    bool oversized = false;
    std::array<uint8_t, kMaxOpusPacketBytes> bytes{};
  };
  struct Slot {
    // Written by the frame thread.
    std::atomic<uint32_t> id{0};
    std::atomic<uint32_t> generation{0};  // raised each time the slot is given out
    std::atomic<float> volume{kUnityVolume};
    std::atomic<bool> receiving{true};
    bool blockReported = false;  // frame thread only
    // Set once by whichever thread finds the fault; cleared when the slot is given out.
    std::atomic<uint8_t> block{0};
    // Written by the output thread.
    std::atomic<uint64_t> lastAudibleFrame{0};
    SpscRing<Packet, 32> inbox;
    // Receive thread only.
    uint32_t receiverGeneration = 0;
    FloodGuard flood;
    // Output thread only.
    uint32_t boundGeneration = 0;
    ParticipantStream stream;
  };

  Slot* find(uint32_t id);
  const Slot* find(uint32_t id) const;
  void renderFrame(Frame& mix);
  void mixParticipant(Slot& slot, Frame& mix, Frame& scratch);
  static void blockOnce(Slot& slot, StreamBlock reason);

  std::unique_ptr<Slot[]> slots_;
  std::atomic<float> outputVolume_{kUnityVolume};
  std::atomic<uint64_t> framesRendered_{0};
  SpscRing<Frame, 8> gameSound_;
  EchoReference* echoReference_;
  // Output thread only: the frame being handed out and how much of it is left.
  Frame current_{};
  size_t currentPos_ = kFrameSize;
  Frame scratch_{};
};

}  // namespace kvo::audio
