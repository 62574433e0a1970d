// One run from options to exit code, with a stand-in client: environment errors give one
// line and exit 1; a good run writes its screenshot and state dump.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "platform/mGraphics.h"
#include "platform/support/TempDir.h"

namespace kvo {
namespace {

// Draws a red frame every repaint and records variant switches.
class FakeClient : public ClientApp {
 public:
  // The scene factory and every Painter keep a reference to the engine, so the engine must outlive
  // this client and the scenes made for it.
  explicit FakeClient(LoopEngine& engine) {
    engine.registerScene("KVOL", [&engine] {
      std::vector<std::unique_ptr<Behaviour>> v;
      v.push_back(std::make_unique<Painter>(engine));
      return v;
    });
    // The scene is loaded by name, so its registration has to come first.
    engine.loadScene("KVOL");
  }
  void switchToVariant(int variant) override { switches.push_back(variant); }
  int frontZoomLevel() const override { return 2; }
  // Puts the recorded switches under a key of their own, next to the "engine" part that the state
  // dump test also reads.
  void dumpState(nlohmann::json& state) const override { state["switches"] = switches; }

  std::vector<int> switches;

 private:
  struct Painter : Behaviour {
    explicit Painter(LoopEngine& e) : engine(e) {}
    void onGUI(const GuiEvent& e) override {
      // Other GUI events reach this method too; without the check each of them would present
      // another frame.
      if (e.type != GuiEventType::Repaint) return;
      // g is a member that lives across frames, so this call comes before the new frame's drawing.
      g.xoaDanhSachLenh();
      g.setColor(0xFF0000);
      // The square covers the top left corner only. The screenshot test samples (5, 5) inside it
      // and (50, 50) outside it.
      g.fillRect(0, 0, 10, 10);
      engine.present(g);
    }
    LoopEngine& engine;
    mGraphics g;
  };
};

class Runner : public ::testing::Test {
 protected:
  // The config hook holds this fixture and reads its config when the hook is called, not when
  // hooks() is. A test may therefore change config up to the moment of the run, and the hooks must
  // not outlive the fixture.
  RunHooks hooks() {
    RunHooks h;
    h.client = [](LoopEngine& engine) { return std::make_unique<FakeClient>(engine); };
    h.config = [this](const AppOptions& o, const std::filesystem::path& data) {
      // Works on a copy, so the data directory and clock mode of one run do not stay behind in the
      // fixture.
      EngineConfig c = config;
      c.dataDir = data;
      c.manualClock = o.virtualTime;
      return c;
    };
    return h;
  }
  // Runs and returns stderr.
  std::string run(AppOptions o, int expectedCode, RunHooks h) {
    testing::internal::CaptureStderr();
    const int code = runKovara(std::move(o), h);
    // The capture is ended before the exit code is checked, so that a wrong code is reported
    // together with what the run printed.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, expectedCode) << err;
    return err;
  }
  // A run without a window, on the manual clock, that ends after 20 steps. The data directory is
  // only named here, not created; the run has to make it.
  AppOptions basic() {
    AppOptions o;
    o.headless = o.virtualTime = true;
    o.steps = 20;
    o.dataDir = (dir / "data").string();
    return o;
  }

  // Must stay declared before config: members are initialised in declaration order, and config's
  // initialiser reads dir.path().
  test::TempDir dir;
  EngineConfig config = [this] {
    EngineConfig c;
    c.resourcesDir = dir.path();
    return c;
  }();
};

TEST_F(Runner, EnvironmentProblemsGiveOneLineNamingThePathAndExitOne) {
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // run looks at it. As a regular file it cannot serve as the data directory.
  std::ofstream(dir / "plainfile") << "x";
  struct Case {
    // Takes both structures because some faults lie in the options and others in the engine's
    // configuration.
    std::function<void(AppOptions&, EngineConfig&)> breakIt;
    std::string mustMention;
  };
  const Case cases[] = {
      {[&](AppOptions& o, EngineConfig&) { o.dataDir = (dir / "plainfile").string(); },
       (dir / "plainfile").string()},
      {[&](AppOptions&, EngineConfig& c) { c.resourcesDir = dir / "no-assets"; },
       "resources directory not found: " + (dir / "no-assets").string()},
      {[&](AppOptions&, EngineConfig& c) { c.fontRegular = dir / "none.ttf"; },
       (dir / "none.ttf").string() + " (install the package fonts-dejavu-core)"},
      {[&](AppOptions& o, EngineConfig&) { o.inputScript = dir / "missing.txt"; },
       (dir / "missing.txt").string()},
  };
  for (const auto& c : cases) {
    AppOptions o = basic();
    // Each case damages the fixture's shared config, which the hooks read. Without the restore
    // after the run, a missing resources directory would also fail the cases after it, for the
    // wrong reason.
    const EngineConfig saved = config;
    c.breakIt(o, config);
    const std::string err = run(o, 1, hooks());
    config = saved;
    // Exactly one newline means one line of output; a second message about the same fault would
    // fail here.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("kovara: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.mustMention), std::string::npos) << err;
  }
}

TEST_F(Runner, AHeadlessRunWritesTheLastFrameAndTheStateDump) {
  AppOptions o = basic();
  o.steps = 30;
  o.screenshot = dir / "shot.png";
  o.dumpState = dir / "state.json";
  // This script line must lead to a single switchToVariant(2), which the fake client records and
  // the state dump below shows as [2].
  std::ofstream(dir / "script.txt") << "5 tab 2\n";
  o.inputScript = dir / "script.txt";
  // Only stdout is captured here, since run() captures stderr itself; the two captures do not
  // disturb each other.
  testing::internal::CaptureStdout();
  run(o, 0, hooks());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("screenshot written to"), std::string::npos);
  auto shot = Image::createImage(dir / "shot.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getWidth(), 1024);
  // Pixels read back as red, green, blue, alpha from the high byte down: the colour 0xFF0000
  // becomes 0xFF0000FF, opaque red. Outside the square the frame is opaque black, 0x000000FF.
  EXPECT_EQ(shot->getPixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(shot->getPixel(50, 50), 0x000000FFu);
  std::ifstream in(dir / "state.json");
  const auto state = nlohmann::json::parse(in);
  // Equals the requested number of steps, so the run neither stopped early nor ran on.
  EXPECT_EQ(state["engine"]["fixedSteps"], 30);
  EXPECT_EQ(state["engine"]["scenes"], nlohmann::json::array({"KVOL"}));
  EXPECT_EQ(state["switches"], nlohmann::json::array({2}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
}

TEST_F(Runner, LocalServerWithoutAProviderIsReportedAndTheRunGoesOn) {
  AppOptions o = basic();
  o.localServer = true;
  // hooks() sets no localServer hook. That costs a message on stderr but not the run, so the exit
  // code stays 0.
  const std::string err = run(o, 0, hooks());
  EXPECT_NE(err.find("kovara: --local-server is not available in this build"), std::string::npos);
  RunHooks failing = hooks();
  // A provider that exists but fails is treated differently: it returns false with a reason in
  // error, and the run ends with exit code 1.
  failing.localServer = [](AppOptions&, std::string& error) {
    error = "port 14445 in use";
    return false;
  };
  EXPECT_NE(run(o, 1, failing).find("local server: port 14445 in use"), std::string::npos);
}

TEST(KovaraBinary, UnknownFlagExitsTwoAndNamesIt) {
  const char* build = std::getenv("KVO_BUILD_DIR");
  // This test needs the built program, so it is skipped, not failed, where the build directory or
  // the binary is absent.
  if (!build) GTEST_SKIP() << "KVO_BUILD_DIR not set";
  const std::string exe = std::string(build) + "/src/app/kovara";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " not built";
  // std::system gives back only a status, so stderr is sent to a file and read from there.
  const std::string out = std::string(build) + "/kvo-flag-test.txt";
  const int status = std::system((exe + " --no-such-flag 2>" + out).c_str());
  // The value is a wait status, not an exit code. WEXITSTATUS means something only after WIFEXITED
  // has confirmed a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "kovara: unknown flag '--no-such-flag' (see --help)");
  std::filesystem::remove(out);
}

}  // namespace
}  // namespace kvo
