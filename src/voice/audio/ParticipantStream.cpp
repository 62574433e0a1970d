/*
 * Checks one participant's packets on arrival, queues the good ones in the jitter buffer and
 * decodes one for each rendered frame. Both steps feed the same strike count, and the third strike
 * blocks the participant until reset.
 */
#include "voice/audio/ParticipantStream.h"

#include <opus.h>

#include <cmath>

namespace kvo::audio {

const char* streamBlockName(StreamBlock block) {
  switch (block) {
    case StreamBlock::None: return "none";
    case StreamBlock::Undecodable: return "undecodable audio";
    case StreamBlock::OversizedFrame: return "oversized frames";
    case StreamBlock::Flood: return "packet flood";
  }
  return "unknown";
}

namespace {

float rms(const Frame& frame) {
  double sum = 0.0;
  for (float s : frame) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / frame.size()));
}

}  // namespace

void ParticipantStream::reset() {
  jitter_.clear();
  decoder_.reset();
  blocked_ = StreamBlock::None;
  strikes_ = 0;
  audible_ = false;
}

// Good packets do not lower the count, so three bad ones block however far apart they are. The
// reason kept is that of the last strike.
void ParticipantStream::strike(StreamBlock reason) {
  if (blocked_ != StreamBlock::None) return;
  if (++strikes_ >= kStrikesToBlock) {
    blocked_ = reason;
    jitter_.clear();
  }
}

void ParticipantStream::receiveOversized() { strike(StreamBlock::OversizedFrame); }

void ParticipantStream::receive(uint64_t sequence, std::span<const uint8_t> packet) {
  if (blocked_ != StreamBlock::None) return;
  if (packet.size() > kMaxOpusPacketBytes) return strike(StreamBlock::OversizedFrame);
  // Check the packet's frame length now, so a bad packet never takes a place in the queue.
  const int samples = packet.empty() ? -1
      : opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()), kSampleRate);
  if (samples < 0) return strike(StreamBlock::Undecodable);
  // Any length but 960 samples is refused, shorter ones too: a 10 ms packet has 480 and a 40 ms
  // packet 1920.
  if (samples != kFrameSamples) return strike(StreamBlock::OversizedFrame);
  jitter_.put(sequence, packet);
}

bool ParticipantStream::render(Frame& out) {
  // Cleared first, so silence and concealed frames do not count as speech.
  audible_ = false;
  if (blocked_ != StreamBlock::None) {
    out.fill(0.0f);
    return false;
  }
  switch (jitter_.next()) {
    case JitterBuffer::Next::Quiet:
      out.fill(0.0f);
      return false;
    case JitterBuffer::Next::Missing:
      decoder_.conceal(out);
      return true;
    case JitterBuffer::Next::Packet:
      break;
  }
  const auto result = decoder_.decode(jitter_.packet(), out);
  if (result == VoiceDecoder::Result::Ok) {
    audible_ = rms(out) >= kSpeakingLevel;
    return true;
  }
  // Even when this strike blocks the participant, the current frame is concealed and returned as
  // sound; silence begins with the next call.
  strike(result == VoiceDecoder::Result::WrongDuration ? StreamBlock::OversizedFrame
                                                       : StreamBlock::Undecodable);
  decoder_.conceal(out);
  return true;
}

}  // namespace kvo::audio
