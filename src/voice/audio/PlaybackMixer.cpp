/*
 * Mixes the participants' voices and the game sound into the output, one 20 ms frame at a time.
 * pushPacket puts packets into the inbox of the participant's slot; the device thread empties the
 * inboxes in render, decodes through each slot's stream and adds the result up. Slots are joined
 * across threads by atomics: id says who owns a slot, generation tells both sides to start afresh
 * after a new owner, and block carries the reason for a mute back to takeNewBlocks.
 */
#include "voice/audio/PlaybackMixer.h"

#include <algorithm>
#include <cstring>

namespace kvo::audio {

PlaybackMixer::PlaybackMixer(EchoReference* echoReference)
    : slots_(std::make_unique<Slot[]>(kMaxParticipants)), echoReference_(echoReference) {}

PlaybackMixer::Slot* PlaybackMixer::find(uint32_t id) {
  if (id == 0) return nullptr;
  for (size_t i = 0; i < kMaxParticipants; ++i) {
    if (slots_[i].id.load(std::memory_order_acquire) == id) return &slots_[i];
  }
  return nullptr;
}

const PlaybackMixer::Slot* PlaybackMixer::find(uint32_t id) const {
  return const_cast<PlaybackMixer*>(this)->find(id);
}

// Adding an id that is already present succeeds and leaves its volume and block as they are. To
// lift a block the participant must be removed and added again.
bool PlaybackMixer::addParticipant(uint32_t id) {
  if (id == 0) return false;
  if (find(id)) return true;
  for (size_t i = 0; i < kMaxParticipants; ++i) {
    Slot& slot = slots_[i];
    if (slot.id.load(std::memory_order_relaxed) != 0) continue;
    slot.volume.store(kUnityVolume, std::memory_order_relaxed);
    slot.receiving.store(true, std::memory_order_relaxed);
    slot.block.store(0, std::memory_order_relaxed);
    slot.lastAudibleFrame.store(0, std::memory_order_relaxed);
    slot.blockReported = false;
    slot.generation.fetch_add(1, std::memory_order_relaxed);
    // Stored last with release order: a thread that reads this id with acquire also sees the
    // settings and generation written above.
    slot.id.store(id, std::memory_order_release);
    return true;
  }
  return false;
}

void PlaybackMixer::removeParticipant(uint32_t id) {
  // Clearing the id is enough. The stream belongs to the rendering side, which resets it when it
  // sees the next owner's generation.
  if (Slot* slot = find(id)) slot->id.store(0, std::memory_order_release);
}

void PlaybackMixer::removeAllParticipants() {
  for (size_t i = 0; i < kMaxParticipants; ++i) slots_[i].id.store(0, std::memory_order_release);
}

void PlaybackMixer::setVolume(uint32_t id, float volume) {
  if (Slot* slot = find(id)) slot->volume.store(std::clamp(volume, 0.0f, 100.0f));
}

void PlaybackMixer::setReceiving(uint32_t id, bool receiving) {
  if (Slot* slot = find(id)) slot->receiving.store(receiving);
}

void PlaybackMixer::setOutputVolume(float volume) {
  outputVolume_.store(std::clamp(volume, 0.0f, 100.0f));
}

StreamBlock PlaybackMixer::blocked(uint32_t id) const {
  const Slot* slot = find(id);
  return slot ? static_cast<StreamBlock>(slot->block.load()) : StreamBlock::None;
}

bool PlaybackMixer::speaking(uint32_t id) const {
  const Slot* slot = find(id);
  if (!slot) return false;
  const uint64_t last = slot->lastAudibleFrame.load();
  // Zero means not heard yet. The count of rendered frames serves as the clock, so the hold runs
  // out in played time.
  return last != 0 && framesRendered_.load() - last < kSpeakingHoldFrames;
}

std::vector<std::pair<uint32_t, StreamBlock>> PlaybackMixer::takeNewBlocks() {
  std::vector<std::pair<uint32_t, StreamBlock>> blocks;
  for (size_t i = 0; i < kMaxParticipants; ++i) {
    Slot& slot = slots_[i];
    const uint32_t id = slot.id.load(std::memory_order_acquire);
    const uint8_t block = slot.block.load();
    // blockReported makes each block come out once, until the slot is given to a participant
    // again.
    if (id == 0 || block == 0 || slot.blockReported) continue;
    slot.blockReported = true;
    blocks.emplace_back(id, static_cast<StreamBlock>(block));
  }
  return blocks;
}

bool PlaybackMixer::pushGameSound(const Frame& frame) { return gameSound_.push(frame); }

// Receiving and rendering can both find a reason; the exchange succeeds only from 0, so the first
// one stays.
void PlaybackMixer::blockOnce(Slot& slot, StreamBlock reason) {
  uint8_t none = 0;
  slot.block.compare_exchange_strong(none, static_cast<uint8_t>(reason));
}

void PlaybackMixer::pushPacket(uint32_t id, uint64_t sequence, std::span<const uint8_t> opus,
                               FloodGuard::Clock::time_point now) {
  Slot* slot = find(id);
  if (!slot || slot->block.load(std::memory_order_relaxed) != 0) return;
  const uint32_t generation = slot->generation.load(std::memory_order_relaxed);
  if (slot->receiverGeneration != generation) {
    slot->receiverGeneration = generation;
    slot->flood.reset(now);
  }
  // One refusal blocks at once, without strikes: of 151 packets arriving at the same instant, the
  // last finds no token left. The check comes before the size test, so oversized packets use up
  // tokens as well.
  if (!slot->flood.admit(now)) return blockOnce(*slot, StreamBlock::Flood);
  Packet packet;
  packet.id = id;
  packet.sequence = sequence;
  // Just the flag travels for an oversized packet, because its bytes would not fit and the strikes
  // are counted on the rendering side.
  packet.oversized = opus.size() > kMaxOpusPacketBytes;
  if (!packet.oversized) {
    packet.size = static_cast<uint16_t>(opus.size());
    std::memcpy(packet.bytes.data(), opus.data(), opus.size());
  }
  slot->inbox.push(packet);  // a full inbox means the output is not running: drop
}

void PlaybackMixer::mixParticipant(Slot& slot, Frame& mix, Frame& scratch) {
  const uint32_t id = slot.id.load(std::memory_order_acquire);
  const uint32_t generation = slot.generation.load(std::memory_order_relaxed);
  if (generation != slot.boundGeneration) {
    slot.boundGeneration = generation;
    slot.stream.reset();
  }
  const bool live = id != 0 && slot.block.load(std::memory_order_relaxed) == 0;
  const bool receiving = live && slot.receiving.load(std::memory_order_relaxed);
  Packet packet;
  // Emptied even when nobody is listening, so old packets neither fill the inbox nor play later.
  // The id test drops those left by an earlier owner of the slot.
  while (slot.inbox.pop(packet)) {
    if (!receiving || packet.id != id) continue;
    if (packet.oversized) {
      slot.stream.receiveOversized();
    } else {
      slot.stream.receive(packet.sequence, {packet.bytes.data(), packet.size});
    }
  }
  if (!receiving) {
    // This also clears the stream's own block, but slot.block stays set and keeps a blocked
    // participant muted.
    if (id != 0 && !slot.stream.idle()) slot.stream.reset();  // afresh when receiving is back
    return;
  }
  const bool played = slot.stream.render(scratch);
  // Copied into the atomic, where the other threads can read it; the stream's own field is not
  // atomic.
  if (slot.stream.blocked() != StreamBlock::None) blockOnce(slot, slot.stream.blocked());
  if (!played) return;
  // The added 1 keeps the very first frame, number 0, from looking like the value for not heard
  // yet.
  if (slot.stream.audible()) slot.lastAudibleFrame.store(framesRendered_.load() + 1);
  const float gain = slot.volume.load(std::memory_order_relaxed) / kUnityVolume;
  for (int i = 0; i < kFrameSamples; ++i) mix[i] += scratch[i] * gain;
}

void PlaybackMixer::renderFrame(Frame& mix) {
  mix.fill(0.0f);
  for (size_t i = 0; i < kMaxParticipants; ++i) mixParticipant(slots_[i], mix, scratch_);
  const float voiceGain = outputVolume_.load(std::memory_order_relaxed) / kUnityVolume;
  // The voices are done with scratch_ by now, so the game frame can reuse it. When none is queued
  // it may still hold a voice, which is why hasGame is checked below.
  Frame& game = scratch_;
  const bool hasGame = gameSound_.pop(game);
  for (int i = 0; i < kFrameSamples; ++i) {
    // The output volume scales voices and leaves the game sound alone. Loud sums are cut: two
    // voices at 0.8 add up to 1.6 and come out as 1.0.
    const float sample = mix[i] * voiceGain + (hasGame ? game[i] : 0.0f);
    mix[i] = std::clamp(sample, -1.0f, 1.0f);
  }
  // Taken after clamping and with the game sound in it, so the canceller gets the same samples as
  // the speaker.
  if (echoReference_) echoReference_->push(mix);
  framesRendered_.fetch_add(1);
}

// Serves any block size from the current frame and renders a new one once it is used up. With a
// fresh frame, a request for 512 samples leaves 448; the next one takes those and 64 from a new
// frame.
void PlaybackMixer::render(float* out, size_t count) {
  while (count > 0) {
    if (currentPos_ == kFrameSize) {
      renderFrame(current_);
      currentPos_ = 0;
    }
    const size_t n = std::min(count, kFrameSize - currentPos_);
    std::memcpy(out, current_.data() + currentPos_, n * sizeof(float));
    out += n;
    count -= n;
    currentPos_ += n;
  }
}

}  // namespace kvo::audio
