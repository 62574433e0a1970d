// Mouth-to-ear delay of the audio engine on SDL's disk driver: a beep starts 0.5 s into the
// microphone file; its packets come straight back as a participant (no network), and the
// delay is from the beep's start in the input to its start in the output file, in wall time.
// The disk driver hands out each 20 ms block as soon as it is read and writes each block as
// soon as it is mixed, so real devices add their own buffering (about two blocks) on top.
// Reported as the iteration time, with "of_150ms_bar" the share of the owner's bar.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "voice/audio/AudioEngine.h"
#include "voice/audio/SdlAudioHost.h"
#include "voice/support/AudioSignals.h"

namespace {

using namespace kvo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kOnsetSample = audio::kSampleRate / 2;

std::vector<float> readRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// First sample of the first 5 ms window loud enough to be the beep; -1 if none.
long onset(const std::vector<float>& s) {
  constexpr size_t window = audio::kSampleRate / 200;
  for (size_t at = 0; at + window <= s.size(); at += window / 4) {
    if (test::rms(s.data() + at, window) > 0.01) return static_cast<long>(at);
  }
  return -1;
}

double measureOnceMs(const fs::path& dir) {
  std::vector<float> input(kOnsetSample, 0.0f);
  const auto beep = test::tone(440.0, 1.0, 0.3f);
  input.insert(input.end(), beep.begin(), beep.end());
  input.resize(input.size() + kOnsetSample, 0.0f);
  std::ofstream(dir / "mic.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), input.size() * sizeof(float));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", (dir / "mic.raw").c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", (dir / "speaker.raw").c_str(), 1);

  Clock::time_point outputStart, inputStart;
  {
    audio::SdlAudioHost host;
    if (!host.available()) return -1;
    audio::AudioEngine engine(host);
    engine.mixer().addParticipant(1);
    outputStart = Clock::now();
    engine.startOutput();
    inputStart = Clock::now();
    engine.setSending(true);
    audio::EncodedFrame frame;
    while (Clock::now() - inputStart < std::chrono::milliseconds(1500)) {
      while (engine.capture().popEncoded(frame)) {
        engine.mixer().pushPacket(1, frame.sequence, {frame.bytes.data(), frame.size});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const long heard = onset(readRaw(dir / "speaker.raw"));
  if (heard < 0) return -1;
  const double offsetMs =
      std::chrono::duration<double, std::milli>(outputStart - inputStart).count();
  return offsetMs + (heard - static_cast<double>(kOnsetSample)) * 1000.0 / audio::kSampleRate;
}

void BM_MouthToEarOnTheEngine(benchmark::State& state) {
  char pattern[] = "/tmp/kvo-mouth-to-ear-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temp dir");
    return;
  }
  const fs::path dir = pattern;
  double delayMs = 0;
  for (auto _ : state) {
    delayMs = measureOnceMs(dir);
    if (delayMs < 0) {
      state.SkipWithError("no beep heard (or no disk audio driver)");
      break;
    }
    state.SetIterationTime(delayMs / 1000.0);
  }
  state.counters["delay_ms"] = delayMs;
  state.counters["of_150ms_bar"] = delayMs / 150.0;
  fs::remove_all(dir);
}

BENCHMARK(BM_MouthToEarOnTheEngine)->Iterations(1)->Repetitions(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
