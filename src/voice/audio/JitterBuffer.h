#pragma once
// Orders one participant's packets by sequence number and paces them out one per 20 ms:
// a talk spurt starts once a little audio is gathered, a missing frame is concealed, a long
// silence ends the spurt, and a sender running ahead is cut back so delay stays small.
#include <cstdint>
#include <span>

#include "voice/audio/AudioFormat.h"

namespace kvo::audio {

class JitterBuffer {
 public:
  static constexpr int kCapacity = 16;      // frames held at most (320 ms)
  static constexpr int kStartDepth = 2;     // frames gathered before a spurt plays (40 ms)
  static constexpr int kMaxDepth = 6;       // more queued than this and the oldest are skipped
  static constexpr int kMaxConcealed = 5;   // missing frames filled in before the spurt ends

  enum class Next { Quiet, Packet, Missing };

  // Stores a packet; late, duplicate, empty and oversized ones are dropped.
  void put(uint64_t sequence, std::span<const uint8_t> packet);
  // What the next 20 ms hold. After Packet, `packet()` has its bytes until the next call.
  Next next();
  std::span<const uint8_t> packet() const { return {out_.bytes.data(), out_.size}; }
  void clear();
  bool playing() const { return playing_; }
  int queued() const { return count_; }

 private:
  struct Slot {
    bool used = false;
    uint64_t sequence = 0;
    uint16_t size = 0;
    std::array<uint8_t, kMaxOpusPacketBytes> bytes{};
  };

  Slot& slotFor(uint64_t sequence) { return slots_[sequence % kCapacity]; }
  bool takeIfStored(uint64_t sequence);
  // Lowest stored sequence at or after `from`; only meaningful while count_ > 0.
  uint64_t earliestFrom(uint64_t from) const;
  void store(uint64_t sequence, std::span<const uint8_t> packet);

  std::array<Slot, kCapacity> slots_{};
  Slot out_{};
  int count_ = 0;
  bool playing_ = false;
  uint64_t next_ = 0;   // next sequence to play while playing
  uint64_t base_ = 0;   // lowest stored sequence while quiet
  int waited_ = 0;      // frames waited for the start depth while quiet
  int concealed_ = 0;   // frames concealed in a row with nothing queued
};

}  // namespace kvo::audio
