// Mouth-to-ear delay on SDL's disk driver: a beep starts 0.5 s into the microphone file, and
// the delay is from the beep's start in the input to its start in the output file, in wall
// time. On the engine alone its packets come straight back as a participant; through the
// voice server they go from one voice platform to murmurd on loopback and back to another,
// each ticked by a 60 Hz frame loop, into the same engine's output. The disk driver hands out
// each 20 ms block as soon as it is read and writes each block as soon as it is mixed, so
// real devices add their own buffering (about two blocks) on top. Reported as the iteration
// time, with "of_150ms_bar" the share of the owner's bar.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "voice/audio/AudioEngine.h"
#include "voice/audio/EngineVoiceMedia.h"
#include "voice/audio/SdlAudioHost.h"
#include "voice/murmur/VoiceAdmin.h"
#include "voice/murmur/VoiceServerProcess.h"
#include "voice/platform/MurmurVoicePlatform.h"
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

void writeMicrophone(const fs::path& dir) {
  std::vector<float> input(kOnsetSample, 0.0f);
  const auto beep = test::tone(440.0, 1.0, 0.3f);
  input.insert(input.end(), beep.begin(), beep.end());
  input.resize(input.size() + kOnsetSample, 0.0f);
  std::ofstream(dir / "mic.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), input.size() * sizeof(float));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", (dir / "mic.raw").c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", (dir / "speaker.raw").c_str(), 1);
}

// The delay, from when the output and the microphone were opened and where the beep is heard.
double delayMs(const fs::path& dir, Clock::time_point outputStart, Clock::time_point inputStart) {
  const long heard = onset(readRaw(dir / "speaker.raw"));
  if (heard < 0) return -1;
  const double offsetMs = std::chrono::duration<double, std::milli>(outputStart - inputStart).count();
  return offsetMs + (heard - static_cast<double>(kOnsetSample)) * 1000.0 / audio::kSampleRate;
}

double measureOnceMs(const fs::path& dir) {
  writeMicrophone(dir);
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
  return delayMs(dir, outputStart, inputStart);
}

// The listener shares the process's one audio engine: it plays what it receives and sends
// nothing, so the speaker's platform alone takes the microphone's frames.
class ListenOnlyMedia : public voice::IVoiceMedia {
 public:
  explicit ListenOnlyMedia(voice::IVoiceMedia& engine) : engine_(engine) {}
  std::vector<voice::AudioDeviceInfo> inputDevices() override { return {}; }
  std::vector<voice::AudioDeviceInfo> outputDevices() override { return {}; }
  bool useInputDevice(const std::optional<std::string>&) override { return true; }
  bool useOutputDevice(const std::optional<std::string>&) override { return true; }
  void setInputVolume(float) override {}
  void setOutputVolume(float volume) override { engine_.setOutputVolume(volume); }
  void setCapturing(bool) override {}
  std::vector<voice::EncodedFrame> takeCaptured() override { return {}; }
  void play(const std::string& id, const voice::EncodedFrame& frame, float volume) override {
    engine_.play(id, frame, volume);
  }
  void forget(const std::string& id) override { engine_.forget(id); }

 private:
  voice::IVoiceMedia& engine_;
};

// Ticks the platforms as a 60 Hz frame loop would, until done() holds or ms pass.
template <typename Done>
bool tickFrames(std::initializer_list<voice::IVoicePlatform*> platforms, int ms, Done done) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= end) return false;
    for (auto* p : platforms) p->Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  return true;
}

std::string signIn(voice::MurmurVoicePlatform& platform) {
  platform.GetConnectInterface().CreateDeviceId("bench", nullptr);
  platform.StartConnectLoginWithDeviceToken("kvo-bench", nullptr);
  platform.Tick();
  platform.Tick();
  return platform.GetLocalUserId().value_or("");
}

bool join(voice::MurmurVoicePlatform& platform, const std::string& id, const std::string& url, const std::string& token,
          std::optional<voice::VoiceResult>& result) {
  voice::JoinRoomOptions options;
  options.localUserId = id;
  options.roomName = "bench";
  options.clientBaseUrl = url;
  options.participantToken = token;
  platform.GetRTCInterface().JoinRoom(options, [&result](voice::VoiceResult r) { result = r; });
  return !id.empty();
}

double measureThroughServerMs(const fs::path& dir, murmur::VoiceServerProcess& server) {
  writeMicrophone(dir);
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string url = murmur::formatVoiceServerUrl(server.address());
  Clock::time_point outputStart, inputStart;
  bool heardSomething = false;
  {
    audio::SdlAudioHost host;
    if (!host.available()) return -1;
    audio::AudioEngine engine(host);
    outputStart = Clock::now();
    audio::EngineVoiceMedia media(engine);  // opens the output
    ListenOnlyMedia listening(media);
    voice::MurmurVoicePlatform speaker((dir / "a" / "device-id").string(), media);
    voice::MurmurVoicePlatform listener((dir / "b" / "device-id").string(), listening);
    const std::string a = signIn(speaker), b = signIn(listener);
    std::optional<voice::VoiceResult> joinedA, joinedB;
    if (!join(speaker, a, url, "ta", joinedA) || !join(listener, b, url, "tb", joinedB)) return -1;
    const bool joined = tickFrames({&speaker, &listener}, 15000, [&] { return joinedA && joinedB; });
    if (!joined || *joinedA != voice::VoiceResult::Success || *joinedB != voice::VoiceResult::Success) return -1;
    tickFrames({&speaker, &listener}, 500, [] { return false; });  // both see each other
    inputStart = Clock::now();
    speaker.GetRTCInterface().GetAudioInterface().UpdateSending(a, "bench", voice::AudioStatus::Enabled, nullptr);
    tickFrames({&speaker, &listener}, 1500, [] { return false; });
    heardSomething = media.engineIdOf(a) != 0;
  }
  return heardSomething ? delayMs(dir, outputStart, inputStart) : -1;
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

void BM_MouthToEarThroughTheVoiceServer(benchmark::State& state) {
  char pattern[] = "/tmp/kvo-mouth-to-ear-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temp dir");
    return;
  }
  const fs::path dir = pattern;
  murmur::VoiceServerProcess server;
  double delayMs = -1;
  try {
    server.start();
    murmur::VoiceAdmin admin(server.address(), server.superUserPassword());
    admin.connect();
    admin.setRoomTokens(admin.ensureRoomChannel("bench"), {"ta", "tb"});
    for (auto _ : state) {
      delayMs = measureThroughServerMs(dir, server);
      if (delayMs < 0) {
        state.SkipWithError("no beep heard through the voice server");
        break;
      }
      state.SetIterationTime(delayMs / 1000.0);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());  // murmurd missing: ./dev.sh installs mumble-server
  }
  state.counters["delay_ms"] = delayMs;
  state.counters["of_150ms_bar"] = delayMs / 150.0;
  fs::remove_all(dir);
}

BENCHMARK(BM_MouthToEarThroughTheVoiceServer)->Iterations(1)->Repetitions(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
