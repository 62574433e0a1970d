// What kovara prints as a user runs it: a quiet console at the default log level, one clear
// line when no window can be opened, and a headless run that Ctrl+C ends properly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kvo::test {
namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KVO_BUILD_DIR");
    const char* source = std::getenv("KVO_SOURCE_DIR");
    ASSERT_NE(build, nullptr);
    ASSERT_NE(source, nullptr);
    kovara = std::filesystem::path(build) / "src/app/kovara";
    script = std::filesystem::path(source) / "assets/demo/new-player.script";
    std::string pattern = (std::filesystem::temp_directory_path() / "kvo-console-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs kovara with `args` (and `env` set) to its end; returns its exit code, fills out.
  int run(const std::vector<std::string>& args, std::string& out, const std::string& env = "") {
    std::string command = env + " " + kovara.string();
    for (const std::string& a : args) command += " '" + a + "'";
    command += " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    out = slurp(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string data(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path kovara, script, dir;
};

TEST_F(Console, NewPlayerRoadPrintsOnlyWhatAPlayerNeedsUnlessAskedForDebug) {
  const std::vector<std::string> road = {"--local-server", "--virtual-time", "--steps", "800",
                                         "--input-script", script.string()};
  std::string out;
  auto withData = [&](std::vector<std::string> args, const std::string& d) {
    args.insert(args.end(), {"--data-dir", data(d)});
    return args;
  };
  ASSERT_EQ(run(withData(road, "quiet"), out), 0) << out;
  for (const char* debugText : {"tem leng=", "[COUNT] ==", "[V30-LONG]", "load tile ID=",
                                "Init Scale GUI", "connect fail", "[VOICE] nhan cmd115", "[VOICE] EOS Startup"}) {
    EXPECT_EQ(out.find(debugText), std::string::npos) << debugText << " in:\n" << out;
  }
  EXPECT_NE(out.find("kovara: local server on 127.0.0.1"), std::string::npos) << out;

  auto debug = withData(road, "debug");
  debug.insert(debug.end(), {"--log-level", "debug"});
  ASSERT_EQ(run(debug, out), 0) << out;
  EXPECT_NE(out.find("tem leng= 3"), std::string::npos) << out;
  EXPECT_NE(out.find("[V30-LONG] nhan -42"), std::string::npos) << out;
}

TEST_F(Console, AnUnusableDisplaySaysSoInOneLineAndRunsHeadless) {
  std::string out;
  // No X server answers on display 99. SDL's failed start keeps what libdbus allocated, which
  // the leak checker of a sanitized build would report against us.
  ASSERT_EQ(run({"--steps", "30", "--data-dir", data("d"), "--dump-state", data("state.json")}, out,
                "env -u WAYLAND_DISPLAY DISPLAY=:99 SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0"),
            0)
      << out;
  EXPECT_NE(out.find("kovara: no window could be opened ("), std::string::npos) << out;
  EXPECT_NE(out.find("); running headless\n"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "state.json"));
}

// Started in the background; Ctrl+C (SIGINT) ends the run as its last step would: the state
// dump is written and the exit code is 0.
TEST_F(Console, HeadlessRunWithoutAStepLimitTellsHowToStopAndStopsOnCtrlC) {
  const std::string err = data("err.txt");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string dataDir = data("d"), dump = data("state.json");
    if (!std::freopen(err.c_str(), "w", stderr)) _exit(127);
    execl(kovara.c_str(), "kovara", "--headless", "--data-dir", dataDir.c_str(), "--dump-state", dump.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string said;
  while (said.find("Ctrl+C") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    said = slurp(err);
  }
  EXPECT_NE(said.find("kovara: running headless (no window) until stopped with Ctrl+C"), std::string::npos) << said;
  // Some frames in, so the state has something to say.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGINT);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "Ctrl+C did not end the run";
  }
  ASSERT_TRUE(WIFEXITED(status)) << slurp(err);
  EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
  const auto state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
  EXPECT_GT(state["engine"]["fixedSteps"].get<int>(), 0);
}

}  // namespace
}  // namespace kvo::test
