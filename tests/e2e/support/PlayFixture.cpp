/*
 * Runs the game server and a headless client in one process and plays the client through simulated
 * input and stepped frames. SetUp makes the temporary directories and fills serverConfig;
 * startServer has to come before startClient, because the client's setup takes its ports and
 * certificate path from the running server. Waits go through runUntil, which drives the client
 * with frames while the network threads work in real time. Those threads also log, so logLines is
 * shared under logMutex by the sink, logged and TearDown. The way into the game is a chain:
 * transport dialog, server screen, character creation, character choice, map.
 */
#include "e2e/support/PlayFixture.h"

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "automation/ModFunc.h"
#include "net/NetConfig.h"
#include "platform/DrawCommand.h"
#include "platform/RawInput.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/ChooseCharScr.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "shell/game/GameScr.h"
#include "world/World.h"
#include "world/TileMap.h"

namespace kvo::test {

void PlayFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvo-play-XXXXXX").string();
  // mkdtemp replaces the X characters inside the buffer it is given, so pattern must be a writable
  // string and root may be taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = pattern;
  clientData = root / "client";
  serverData = root / "server";
  std::filesystem::create_directories(clientData);
  std::filesystem::create_directories(serverData);
  // These settings are static and outlive one test. The reset stands before the two bounds below
  // so that it cannot undo them, and TearDown repeats it for the next test.
  NetConfig::DatLaiMacDinh();
  // Tests run beside others' builds, and a loaded machine stalls a process for seconds: the
  // connection deadlines on both sides only bound a hang here. A test of a deadline sets its own.
  NetConfig::SetTcpHanChoKetNoiMs(HANG_BOUND_MS);
  NetConfig::SetHanImLangMs(HANG_BOUND_MS);
  mSystem::resetLogLoiNong();
  // Session threads log too.
  mSystem::setLogSink([this](std::string_view line) {
    std::lock_guard lock(logMutex);
    logLines.emplace_back(line);
  });
  serverConfig.bindAddress = "127.0.0.1";
  // Port 0 asks the system for a free port. It also tells startServer that no start has succeeded
  // yet.
  serverConfig.tcpPort = 0;
  serverConfig.wsPort = 0;
  serverConfig.tlsSelfSigned = true;
  serverConfig.dataDir = serverData;
  serverConfig.pbkdf2Iterations = 1000;
  serverConfig.logLevel = server::LogLevel::Warn;
  serverConfig.keyTimeoutMs = HANG_BOUND_MS;
  serverConfig.idleTimeoutMs = HANG_BOUND_MS;
}

void PlayFixture::TearDown() {
  stopClient();
  server.stop();
  // The sink captures this fixture, so it is replaced before the fixture is destroyed.
  mSystem::setLogSink({});
  if (HasFailure()) {
    std::lock_guard lock(logMutex);
    // Prints at most the last 60 lines: with 75 kept, from is 15. The comparison comes first
    // because the subtraction is unsigned and would wrap below 60.
    const size_t from = logLines.size() > 60 ? logLines.size() - 60 : 0;
    for (size_t i = from; i < logLines.size(); ++i) std::fprintf(stderr, "log: %s\n", logLines[i].c_str());
  }
  NetConfig::DatLaiMacDinh();
  // With an error code, remove_all reports a failed delete here instead of throwing out of
  // TearDown.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

void PlayFixture::startServer() {
  // A restart binds the ports of the first start again; until then another test's socket may
  // hold one of them for a moment (ephemeral ports are shared by every test on the machine).
  for (int attempt = 0;; ++attempt) {
    try {
      ports = server.start(serverConfig);
      break;
    } catch (const std::exception&) {
      // On a first start the port is still 0, so the error goes straight to the test. On a
      // restart, attempts 0 to 49 each sleep 100 ms and attempt 50 rethrows: 51 tries over about 5
      // seconds.
      if (serverConfig.tcpPort == 0 || attempt >= 50) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // A restart keeps the same ports, as a real server would.
  serverConfig.tcpPort = ports.tcp;
  serverConfig.wsPort = ports.ws;
}

void PlayFixture::stopServer() { server.stop(); }

bool PlayFixture::logged(const std::string& part) {
  std::lock_guard lock(logMutex);
  // Searches everything kept since SetUp, so a line logged before a restart of the client or
  // server still matches.
  return std::any_of(logLines.begin(), logLines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void PlayFixture::startClient(std::optional<GiaoThucMang> proto) {
  EngineConfig config;
  config.dataDir = clientData;
  config.resourcesDir = KVO_ASSETS_DIR;
  config.manualClock = true;
  std::string error;
  engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  ASSERT_TRUE(engine) << error;
  engine->runFrame();
  app = std::make_unique<Application>(*engine);
  ConnectionSetup setup;
  setup.servers = clientServers;
  if (setup.servers.empty()) setup.servers = {{"Thử", "127.0.0.1", ports.tcp, 0}};
  setup.wsPort = ports.ws;
  setup.wsTls = true;
  setup.trustedCaFile = server.certificatePath().string();
  setup.proto = proto;
  // The hook runs after all defaults are filled in and before they are applied, so it can override
  // any of them.
  if (adjustSetup) adjustSetup(setup);
  applyConnectionSetup(app->management(), setup);
  app->setPlayState(true);
  app->setVoiceEnabled(voiceEnabled);
  ASSERT_TRUE(app->loadLaunchScene());
}

// The application was built on a reference to the engine, so it is destroyed first. A second call
// does nothing, which lets a test stop the client itself before TearDown does.
void PlayFixture::stopClient() {
  if (engine) engine->shutdown();
  app.reset();
  engine.reset();
}

void PlayFixture::frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine->advanceClock(Engine::FIXED_STEP_MS);
    engine->runFrame();
  }
}

bool PlayFixture::runUntil(const std::function<bool()>& done, int maxMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  // The condition is checked before the first frame, so one that already holds costs no game time.
  // It is also checked before the deadline, so a change made by the last frame still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    frames();
    // The sleep gives the network threads real time to deliver; without it the frames would spin
    // through game time while waiting for them.
    std::this_thread::sleep_for(paceMs > 0 ? std::chrono::microseconds(paceMs * 1000)
                                           : std::chrono::microseconds(500));
  }
  return true;
}

std::string PlayFixture::screenOf(Main& m) const {
  const mScreen* s = m.gameCanvas().currentScreen;
  if (s == nullptr) return "";
  std::string name = typeid(*s).name();
  // Itanium names: "N3kvo9SplashScrE" -> "SplashScr".
  const size_t kvo = name.find("3kvo");
  if (kvo != std::string::npos) {
    // For "N3kvo16ServerListScreenE", i starts at the "1", len grows from 1 to 16, and the next 16
    // characters are the class name. A name without the namespace is returned whole.
    size_t i = kvo + 4;
    size_t len = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) len = len * 10 + (name[i++] - '0');
    return name.substr(i, len);
  }
  return name;
}

std::string PlayFixture::dialogText(Main& m) const {
  GameCanvas& c = m.gameCanvas();
  if (c.currentDialog != c.msgdlg.get()) return "";
  std::string text;
  for (const auto& line : c.msgdlg->info) text += (text.empty() ? "" : " ") + line;
  return text;
}

PlayFixture::Drawn PlayFixture::pingText(Main& m) const {
  Drawn ping;
  // The loop does not stop at a match, so the last fitting text drawn wins.
  for (const DrawCommand& cmd : m.g().commands()) {
    const auto* s = std::get_if<DrawString>(&cmd);
    if (s && s->text.ends_with("ms") && s->rgb != 0x101010) ping = {s->text, s->rgb};  // not its outline
  }
  return ping;
}

std::vector<std::string> PlayFixture::drawnStrings(Main& m) const {
  std::vector<std::string> out;
  for (const DrawCommand& cmd : m.g().commands()) {
    if (const auto* s = std::get_if<DrawString>(&cmd)) out.push_back(s->text);
  }
  return out;
}

bool PlayFixture::drawn(Main& m, const std::string& text) const {
  const auto all = drawnStrings(m);
  // Compares whole strings: a longer text that merely contains this one does not count.
  return std::find(all.begin(), all.end(), text) != all.end();
}

void PlayFixture::tapAt(Main& m, int x, int y) {
  GameCanvas& c = m.gameCanvas();
  c.pointerPressed(x, y);
  frames();
  c.pointerReleased(x, y);
  frames();
}

std::filesystem::path PlayFixture::screenshot(const std::string& name) {
  const char* build = std::getenv("KVO_BUILD_DIR");
  const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screens";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (name + ".png");
  frames();
  EXPECT_TRUE(engine->saveScreenshot(file)) << file;
  return file;
}

void PlayFixture::answerTransport(Main& m, const std::string& caption) {
  GameCanvas& c = m.gameCanvas();
  ASSERT_TRUE(runUntil([&] { return c.currentDialog == c.msgdlg.get() && c.msgdlg->left; }))
      << "no transport dialog";
  const auto& d = *c.msgdlg;
  // Takes the left button if its caption fits and otherwise the right one, whose caption is then
  // checked below. The shared pointer keeps the command alive even if its action replaces the
  // dialog.
  std::shared_ptr<Command> answer = d.left && d.left->caption == caption ? d.left : d.right;
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->caption, caption);
  answer->performAction();
}

void PlayFixture::reachServerScreen(Main& m, std::optional<std::string> transport) {
  if (transport) answerTransport(m, *transport);
  ASSERT_TRUE(runUntil([&] {
    return onScreen(m, "ServerListScreen") && m.session().isConnected() &&
           m.serverListScreen().testConnect == 2;
  })) << "on " << screenOf(m);
}

void PlayFixture::pressServerButton(Main& m, int action) {
  for (const auto& b : m.serverListScreen().cmd) {
    if (b->idAction == action) {
      b->performAction();
      // Returns at once, so the loop never continues over a list that the action may have changed.
      return;
    }
  }
  FAIL() << "no button with action " << action;
}

int PlayFixture::enterWithFirstCharacter(Main& m) {
  ChooseCharScr& choose = m.chooseCharScr();
  // The ASSERT macros work only in functions returning void, so this one uses EXPECT and carries
  // on after a failure; the returned map id means an entry only if the wait succeeded.
  EXPECT_FALSE(choose.playerData.empty());
  choose.focus = 0;
  choose.center->performAction();
  const bool entered = runUntil([&] {
    return onScreen(m, "GameScr") && !m.world().isLoadingMap && m.world().myChar &&
           m.world().myChar->charID != 0;
  });
  EXPECT_TRUE(entered) << "on " << screenOf(m);
  return m.tileMap().mapID;
}

int PlayFixture::createAndEnter(Main& m, const std::string& name) {
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
  CreateCharScr& create = m.createCharScr();
  create.tAddName.setText(name);
  create.center->performAction();
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  return enterWithFirstCharacter(m);
}

Main& PlayFixture::enterAsNewPlayer(const std::string& name) {
  Main& m = v1();
  reachServerScreen(m);
  // A failed ASSERT leaves only the helper it stands in, so each further step checks for it here.
  if (!HasFatalFailure()) pressServerButton(m, ServerListScreen::CHOI);
  if (!HasFatalFailure()) createAndEnter(m, name);
  return m;
}

void PlayFixture::passNewcomersQuest(Main& m) {
  ASSERT_TRUE(runUntil([&] { return m.world().myChar->hasTask; })) << "the server gave no quest";
  // Sets the step in the client's own character; this line sends nothing to the server.
  m.world().myChar->taskMaint.index = 6;
}

void PlayFixture::press(int32_t sdlKey) {
  engine->inject(RawInput::key(RawInput::Kind::KeyDown, sdlKey));
  frames(1);
  engine->inject(RawInput::key(RawInput::Kind::KeyUp, sdlKey));
  frames(1);
}

void PlayFixture::type(Main& m, const std::string& text) {
  // Goes byte by byte straight to the canvas, so it suits ASCII: "ử" is three bytes in UTF-8 and
  // would become three keys. chat injects its line whole.
  for (char ch : text) {
    m.gameCanvas().keyPressedz(ch);
    frames(1);
    m.gameCanvas().keyReleasedz(ch);
    frames(1);
  }
}

void PlayFixture::chat(Main& m, const std::string& line) {
  press(SDLK_r);
  ASSERT_TRUE(m.gameScr().chatField.isShow()) << "r opens the chat field";
  engine->inject(RawInput::typed(line));
  frames(1);
  // Comparing the whole content also proves that the "r" that opened the field was not typed into
  // it.
  ASSERT_EQ(m.gameScr().chatField.text(), line);
  press(SDLK_RETURN);
  EXPECT_FALSE(m.gameScr().chatField.isShow()) << "Return sends and closes it";
}

bool PlayFixture::inGame(Main& m) { return m.gameCanvas().currentScreen == &m.gameScr() && m.modFunc().canUpdate; }

}  // namespace kvo::test
