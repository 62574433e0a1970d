// Voice audio cost as a share of real time: each iteration handles 20 ms of audio, and the
// "share_of_realtime" counter is CPU time per second of audio (0.01 = 1 % of one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "voice/audio/CapturePipeline.h"
#include "voice/audio/PlaybackMixer.h"
#include "voice/audio/VoiceEncoder.h"
#include "voice/support/AudioSignals.h"

namespace {

using namespace kvo;
using audio::Frame;
using Clock = audio::FloodGuard::Clock;

// Two seconds of synthetic speech are prepared before timing, raw for the microphone or encoded
// for playback, and replayed as a ring of frames. Each timed pass moves one frame through capture,
// through playback, or through both joined by one echo reference. Sequence numbers keep rising
// while the frames wrap.
constexpr int kParticipants = 10;
constexpr int kLoopFrames = 100;

std::vector<float> speechLike() {
  auto signal = test::beeps(220.0, kLoopFrames * 0.02, 0.2f);
  const auto hiss = test::noise(kLoopFrames * 0.02, 0.02f);
  // The hiss is indexed by the tone's length, so both signals must be generated with the same
  // duration.
  for (size_t i = 0; i < signal.size(); ++i) signal[i] += hiss[i];
  return signal;
}

std::vector<std::vector<uint8_t>> encodedSpeech() {
  const auto signal = speechLike();
  // One encoder takes the frames in order, because Opus carries state from frame to frame.
  audio::VoiceEncoder encoder;
  std::vector<std::vector<uint8_t>> packets;
  for (int i = 0; i < kLoopFrames; ++i) {
    const auto p = encoder.encode(test::frameAt(signal, i));
    packets.emplace_back(p.begin(), p.end());
  }
  return packets;
}

void reportShare(benchmark::State& state) {
  // The rate is seconds of audio per CPU second, and inverting it gives the share: 1000 passes are
  // 20 s of audio, so 0.2 s of CPU gives 100, reported as 0.01.
  state.counters["share_of_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 0.020,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The microphone: echo cancellation, noise suppression, gain control and Opus encoding.
void BM_CaptureOneFrame(benchmark::State& state) {
  const auto signal = speechLike();
  audio::EchoReference reference;
  audio::CapturePipeline capture(&reference);
  capture.setSending(true);
  audio::EncodedFrame out;
  int i = 0;
  for (auto _ : state) {
    const Frame mic = test::frameAt(signal, i);
    // The reference runs half a loop away from the microphone: frame 0 meets frame 50, and frame
    // 60 meets frame 10.
    reference.push(test::frameAt(signal, (i + 50) % kLoopFrames));
    capture.onCaptured(mic.data(), mic.size());
    benchmark::DoNotOptimize(capture.popEncoded(out));
    i = (i + 1) % kLoopFrames;
  }
  reportShare(state);
}

// The speaker: ten participants through their jitter buffers, decoded and mixed.
void BM_DecodeAndMixTen(benchmark::State& state) {
  const auto packets = encodedSpeech();
  audio::PlaybackMixer mixer;
  for (uint32_t id = 1; id <= kParticipants; ++id) mixer.addParticipant(id);
  Frame out;
  uint64_t seq = 0;
  // Packet times are simulated, so arrivals stay 20 ms apart however fast the loop runs.
  Clock::time_point now{};
  for (auto _ : state) {
    for (uint32_t id = 1; id <= kParticipants; ++id) {
      // Speakers are staggered by one frame: at seq 0 they get packets 1 to 10, and at seq 95
      // speaker 10 wraps to packet 5.
      const auto& p = packets[(seq + id) % kLoopFrames];
      mixer.pushPacket(id, seq, p, now);
    }
    mixer.render(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    ++seq;
    now += std::chrono::milliseconds(20);
  }
  reportShare(state);
}

// Both together: what voice costs a client in a room of ten talking players.
void BM_VoiceInARoomOfTen(benchmark::State& state) {
  const auto signal = speechLike();
  const auto packets = encodedSpeech();
  // Declared before the mixer and the capture pipeline, which both hold its address, so it is
  // destroyed after them.
  audio::EchoReference reference;
  audio::PlaybackMixer mixer(&reference);
  audio::CapturePipeline capture(&reference);
  capture.setSending(true);
  for (uint32_t id = 1; id <= kParticipants; ++id) mixer.addParticipant(id);
  Frame out;
  audio::EncodedFrame sent;
  uint64_t seq = 0;
  Clock::time_point now{};
  for (auto _ : state) {
    for (uint32_t id = 1; id <= kParticipants; ++id) {
      mixer.pushPacket(id, seq, packets[(seq + id) % kLoopFrames], now);
    }
    mixer.render(out.data(), out.size());
    const Frame mic = test::frameAt(signal, seq % kLoopFrames);
    capture.onCaptured(mic.data(), mic.size());
    benchmark::DoNotOptimize(capture.popEncoded(sent));
    ++seq;
    now += std::chrono::milliseconds(20);
  }
  reportShare(state);
}

BENCHMARK(BM_CaptureOneFrame);
BENCHMARK(BM_DecodeAndMixTen);
BENCHMARK(BM_VoiceInARoomOfTen);

}  // namespace
