/*
 * Holds packets in a ring of 16 slots, each found by sequence number modulo 16, and moves between
 * a quiet and a playing state. put fills the slots and tracks base_, the number a spurt will start
 * from; each call of next stands for 20 ms and, while playing, moves next_ forward even when
 * nothing was there. A packet that arrives after its turn was concealed is therefore dropped.
 */
#include "voice/audio/JitterBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kvo::audio {

void JitterBuffer::clear() {
  for (auto& s : slots_) s.used = false;
  count_ = 0;
  playing_ = false;
  waited_ = 0;
  concealed_ = 0;
}

void JitterBuffer::store(uint64_t sequence, std::span<const uint8_t> packet) {
  Slot& slot = slotFor(sequence);
  if (slot.used && slot.sequence == sequence) return;  // duplicate
  if (!slot.used) ++count_;
  slot.used = true;
  slot.sequence = sequence;
  slot.size = static_cast<uint16_t>(packet.size());
  std::memcpy(slot.bytes.data(), packet.data(), packet.size());
}

void JitterBuffer::put(uint64_t sequence, std::span<const uint8_t> packet) {
  if (packet.empty() || packet.size() > kMaxOpusPacketBytes) return;
  if (playing_) {
    if (sequence < next_) return;  // too late to play
    // With next_ at 10, packet 25 still fits and packet 26 starts over. clear leaves the playing
    // state, so the line setting base_ below takes 26 as the new start.
    if (sequence - next_ >= kCapacity) clear();  // the sender jumped ahead: a new spurt
  } else if (count_ > 0) {
    if (sequence < base_ && base_ - sequence >= kCapacity) return;  // far older than the spurt
    if (sequence >= base_ && sequence - base_ >= kCapacity) clear();
  }
  if (!playing_) base_ = count_ == 0 ? sequence : std::min(base_, sequence);
  store(sequence, packet);
}

bool JitterBuffer::takeIfStored(uint64_t sequence) {
  Slot& slot = slotFor(sequence);
  if (!slot.used || slot.sequence != sequence) return false;
  slot.used = false;
  --count_;
  out_.size = slot.size;
  std::memcpy(out_.bytes.data(), slot.bytes.data(), slot.size);
  return true;
}

uint64_t JitterBuffer::earliestFrom(uint64_t from) const {
  uint64_t earliest = std::numeric_limits<uint64_t>::max();
  for (const auto& s : slots_) {
    if (s.used && s.sequence >= from) earliest = std::min(earliest, s.sequence);
  }
  return earliest;
}

JitterBuffer::Next JitterBuffer::next() {
  if (!playing_) {
    if (count_ == 0) return Next::Quiet;
    // A lone packet waits through two calls and plays on the third; a second packet starts the
    // spurt at once.
    if (count_ < kStartDepth && ++waited_ <= kStartDepth) return Next::Quiet;
    playing_ = true;
    next_ = base_;
    concealed_ = 0;
  }
  // Keep delay bounded: skip the oldest frames when too many are queued.
  while (count_ > kMaxDepth) {
    takeIfStored(next_);
    ++next_;
  }
  if (takeIfStored(next_)) {
    ++next_;
    concealed_ = 0;
    return Next::Packet;
  }
  if (count_ > 0) {
    // A gap longer than concealment is worth: go straight to what is there.
    const uint64_t earliest = earliestFrom(next_);
    // With next_ at 10, a first stored frame of 15 means 10 to 14 are concealed one by one, while
    // 16 is jumped to directly.
    if (earliest - next_ > kMaxConcealed) next_ = earliest;
    if (takeIfStored(next_)) {
      ++next_;
      return Next::Packet;
    }
    ++next_;
    return Next::Missing;
  }
  ++next_;
  // Five missing frames in a row with an empty queue are concealed; the sixth ends the spurt.
  if (++concealed_ > kMaxConcealed) {
    playing_ = false;
    waited_ = 0;
    return Next::Quiet;
  }
  return Next::Missing;
}

}  // namespace kvo::audio
