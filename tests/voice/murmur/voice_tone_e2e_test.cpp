// Voice end to end with sound: two whole clients, headless, on SDL's disk audio driver, in one
// zone's room on the local server's murmurd. The speaker runs in a process of its own (the
// disk driver has one microphone file and one output file per process): its microphone plays
// 440 Hz beeps from a file. The listener is this test; its output file is what the player
// would hear, and the level at 440 Hz in it is measured standing together, at a middle
// distance, out of hearing, with the listener's speaker off and with the speaker's
// microphone off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "e2e/support/PlayFixture.h"
#include "game/Actions.h"
#include "shell/Main.h"
#include "shell/VoiceClient.h"
#include "voice/VoiceConst.h"
#include "voice/support/AudioSignals.h"
#include "world/World.h"

extern char** environ;

namespace kvo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSpeakerPortEnv = "KVO_TONE_SPEAKER_PORT";
constexpr const char* kSaid = "tone: ";  // lines of the speaker's protocol on its stdout
constexpr int kSpeakerX = 200;
constexpr double kMicSeconds = 60;

// What both clients share: into the home map's zone room, and a look at the own voice state.
class ToneClient : public PlayFixture {
 protected:
  nlohmann::json voice() {
    nlohmann::json state;
    app->dumpState(state);
    return state["variants"][0]["voice"];
  }
  nlohmann::json member(int32_t charId) {
    const nlohmann::json members = voice()["members"];
    for (const auto& m : members) {
      if (m["charId"] == charId) return m;
    }
    return {};
  }
  VoiceUI& ui() { return app->voiceClient()->chat().ui(); }
  void enter(const std::string& name) {
    startClient();
    enterAsNewPlayer(name);
    ASSERT_TRUE(runUntil([&] { return voice()["room"] != ""; }, 30000)) << voice().dump(1);
    paceMs = 20;  // from here on game time keeps with the sound
  }
  void standAt(int x) {
    v1().world().myChar->cx = x;
    v1().actions().charMove();
  }
  int32_t ownId() { return v1().world().myChar->charID; }
  void runFor(int ms) { runUntil([] { return false; }, ms); }
};

// --- the speaker, in its own process ---------------------------------------------------------

class ToneSpeaker : public ToneClient {
 protected:
  void say(const std::string& line) {
    std::printf("%s%s\n", kSaid, line.c_str());
    std::fflush(stdout);
  }
  // The listener's next command; empty when none is waiting, "quit" when it is gone.
  std::string command() {
    char chunk[256];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n == 0) return "quit";
    if (n > 0) input_.append(chunk, static_cast<size_t>(n));
    const size_t end = input_.find('\n');
    if (end == std::string::npos) return {};
    std::string line = input_.substr(0, end);
    input_.erase(0, end + 1);
    return line;
  }
  std::string input_;
};

TEST_F(ToneSpeaker, SpeaksUntilTheListenerIsDone) {
  const char* port = std::getenv(kSpeakerPortEnv);
  if (!port) GTEST_SKIP() << "the speaker of VoiceTone runs in a process of its own";
  ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  ports.tcp = std::atoi(port);
  enter("Người Nói");
  standAt(kSpeakerX);
  ui().toggleMic();
  ASSERT_TRUE(runUntil([&] { return member(ownId())["mic"] == VoiceConst::MIC_ACTIVE; }, 20000)) << voice().dump(1);
  say("ready " + std::to_string(ownId()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (std::chrono::steady_clock::now() < end) {
    const std::string cmd = command();
    if (cmd == "quit") return;
    if (cmd == "mic off") {
      ui().toggleMic();
      say("mic off");
    } else if (cmd == "picture") {
      // The HUD while speaking: microphone on, the speaking light, no mark beside the name.
      const char* buildDir = std::getenv("KVO_BUILD_DIR");
      engine->saveScreenshot(fs::path(buildDir ? buildDir : ".") / "voice-hud-speaking.png");
      say("picture");
    }
    runFor(20);
  }
  FAIL() << "the listener never said it was done";
}

// --- the listener: this test -----------------------------------------------------------------

class SpeakerProcess {
 public:
  SpeakerProcess(int port, const fs::path& mic) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "SDL_", 4) != 0) env.emplace_back(*e);
    }
    env.push_back(std::string(kSpeakerPortEnv) + "=" + std::to_string(port));
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILEIN=" + mic.string());
    env.push_back("SDL_DISKAUDIOFILE=/dev/null");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=ToneSpeaker.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  }
  ~SpeakerProcess() {
    tell("quit");
    if (in_ >= 0) ::close(in_);
    for (int i = 0; pid_ > 0 && i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  bool started() const { return pid_ > 0; }
  void tell(const std::string& command) {
    const std::string line = command + "\n";
    if (in_ < 0) return;
    const ssize_t written = ::write(in_, line.data(), line.size());
    (void)written;  // a speaker that is gone is seen by its silence
  }
  // The value after "tone: WHAT " once the speaker said it; reads what is waiting.
  std::optional<std::string> said(const std::string& what) {
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(out_, chunk, sizeof chunk)) > 0) output_.append(chunk, static_cast<size_t>(n));
    const size_t at = output_.find(kSaid + what);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + std::strlen(kSaid) + what.size();
    const size_t end = output_.find('\n', from);
    if (end == std::string::npos) return std::nullopt;
    return output_.substr(from, end - from);
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string output_;
};

class VoiceTone : public ToneClient {
 protected:
  void SetUp() override {
    ToneClient::SetUp();
    const auto beeps = test::beeps(440.0, kMicSeconds, 0.3f);
    std::ofstream(root / "mic.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(beeps.data()), static_cast<std::streamsize>(beeps.size() * sizeof(float)));
    heard = root / "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", "/dev/null", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  }
  void TearDown() override {
    speaker.reset();
    ToneClient::TearDown();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIOFILEIN");
  }
  // The loudest 440 Hz level of 50 ms windows in what the output plays over the next ms.
  double levelOver(int ms) {
    const auto from = fs::file_size(heard);
    runFor(ms);
    std::ifstream in(heard, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<float> samples((fs::file_size(heard) - from) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    constexpr size_t window = audio::kSampleRate / 20;
    double loudest = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window / 2) {
      loudest = std::max(loudest, test::levelAt(samples.data() + at, window, 440.0));
    }
    return loudest;
  }
  // The speaker is mixed at this gain (and received when above 0) in the listener's room.
  bool heardAt(int32_t speakerId, double gain) {
    return runUntil([&] {
      const auto m = member(speakerId);
      return m.contains("gain") && std::abs(m["gain"].get<double>() - gain) < 0.02 && m["received"] == (gain > 0);
    }, 15000);
  }
  void record(const char* what, double level) {
    std::printf("440 Hz level %-28s %.4f (%.1f dBFS)\n", what, level, test::dB(level));
    RecordProperty(what, std::to_string(level));
  }

  fs::path heard;
  std::unique_ptr<SpeakerProcess> speaker;
};

TEST_F(VoiceTone, TheListenerHearsTheBeepByDistanceAndNotWithTheSpeakerOrTheMicrophoneOff) {
  serverConfig.localVoiceServer = true;
  startServer();
  ASSERT_FALSE(server.voiceServer().empty()) << "murmurd did not start (./dev.sh installs mumble-server)";
  speaker = std::make_unique<SpeakerProcess>(ports.tcp, root / "mic.raw");
  ASSERT_TRUE(speaker->started());
  enter("Người Nghe");
  std::optional<std::string> ready;
  ASSERT_TRUE(runUntil([&] { return (ready = speaker->said("ready ")).has_value(); }, 90000)) << speaker->output();
  const int32_t speakerId = std::stoi(*ready);
  ASSERT_TRUE(runUntil([&] { return member(speakerId)["mic"] == VoiceConst::MIC_ACTIVE; }, 15000)) << voice().dump(1);

  standAt(kSpeakerX);
  ASSERT_TRUE(heardAt(speakerId, 1.0)) << voice().dump(1);
  runFor(500);  // what the jitter buffer held before
  const double together = levelOver(3000);
  record("standing together", together);
  speaker->tell("picture");

  standAt(kSpeakerX + 550);
  ASSERT_TRUE(heardAt(speakerId, 0.5)) << voice().dump(1);
  runFor(500);
  const double middle = levelOver(3000);
  record("550 px apart (gain 0.5)", middle);

  standAt(kSpeakerX + 1050);
  ASSERT_TRUE(heardAt(speakerId, 0.0)) << voice().dump(1);
  runFor(500);
  const double outOfHearing = levelOver(2000);
  record("1050 px apart", outOfHearing);

  standAt(kSpeakerX);
  ASSERT_TRUE(heardAt(speakerId, 1.0));
  ui().toggleSpeaker();  // with the microphone off the listener leaves the room
  ASSERT_TRUE(runUntil([&] { return voice()["room"] == ""; }));
  runFor(500);
  const double speakerOff = levelOver(2000);
  record("listener's speaker off", speakerOff);

  ui().toggleSpeaker();
  ASSERT_TRUE(heardAt(speakerId, 1.0)) << voice().dump(1);
  runFor(500);
  const double again = levelOver(2000);
  record("speaker on again", again);
  speaker->tell("mic off");
  ASSERT_TRUE(runUntil([&] { return member(speakerId)["mic"] == VoiceConst::MIC_MUTED; })) << voice().dump(1);
  runFor(500);
  const double micOff = levelOver(2000);
  record("speaker's microphone off", micOff);

  EXPECT_GT(together, 0.02) << "the beep is heard standing together";
  EXPECT_LT(middle, together * 0.75) << "clearly lower at a middle distance";
  EXPECT_GT(middle, together * 0.3);
  EXPECT_GT(again, 0.02);
  constexpr double silence = 0.002;
  EXPECT_LT(outOfHearing, silence);
  EXPECT_LT(speakerOff, silence);
  EXPECT_LT(micOff, silence);
}

}  // namespace
}  // namespace kvo::test
