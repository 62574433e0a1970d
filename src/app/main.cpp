// kovara: the game client. Everything but this wiring lives in the libraries.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "GameServer.h"
#include "LocalServer.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "platform/DataDir.h"
#include "protocol/GameData.h"
#include "protocol/GameSession.h"
#include "shell/Application.h"
#include "shell/ConnectionSetup.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "shell/Main.h"
#include "shell/SessionCapture.h"

namespace {

// The game shell as a run sees it.
class ShellClient : public kvo::ClientApp {
 public:
  ShellClient(kvo::Engine& engine, const kvo::ConnectionSetup& setup, const kvo::SessionCapture* capture,
              std::optional<bool> touch)
      : app_(engine), capture_(capture) {
    kvo::applyConnectionSetup(app_.management(), setup);
    if (touch) kvo::Main::storeTouchLayout(engine, *touch);
    app_.setPlayState(true);
    app_.setVoiceEnabled(capture == nullptr);
  }
  bool start() { return app_.loadLaunchScene(); }
  void switchToVariant(int variant) override { app_.switchToVariant(variant); }
  int frontZoomLevel() const override { return app_.frontZoomLevel(); }
  void dumpState(nlohmann::json& state) const override { app_.dumpState(state); }
  void dumpClosedState(nlohmann::json& state) const override {
    if (capture_) capture_->dumpState(state);
  }
  // The front variant's screen shows a wait, it is taking the server's resource download
  // (the server pushes the files one after another, so no request of the client is left
  // unanswered while they come), its main session is connecting (its key not
  // in yet: the connection counts from the key on, so requests follow it in order) or holds
  // requests its sender thread has not written yet (a loop in virtual time would otherwise
  // run ahead of them, and a run could end before they leave), or it sent bytes after the
  // last ones it received (for at most a second: some requests get no answer).
  bool waitsForServer() const override {
    kvo::Main* front = app_.frontVariant();
    if (!front) return false;
    if (front->midlet() && front->midlet()->gameCanvas && front->midlet()->gameCanvas->isWaiting()) {
      return true;
    }
    if (front->gameData().isDownloadingResources) return true;
    const auto* session = dynamic_cast<const kvo::GameSession*>(&front->session());
    if (!session) return false;
    if (session->isConnecting()) return true;
    if (session->getKeyComplete() && session->pendingSend() > 0) return true;
    const int sent = session->sendByteCount, received = session->recvByteCount;
    const auto now = std::chrono::steady_clock::now();
    if (received != lastReceived_ || sent < answeredSent_) {
      lastReceived_ = received;
      answeredSent_ = sent;
    } else if (sent != unansweredSent_) {
      unansweredSent_ = sent;
      unansweredSince_ = now;
    }
    return sent > answeredSent_ && now - unansweredSince_ < std::chrono::seconds(1);
  }

 private:
  kvo::Application app_;
  const kvo::SessionCapture* capture_;
  mutable int lastReceived_ = 0, answeredSent_ = 0, unansweredSent_ = 0;
  mutable std::chrono::steady_clock::time_point unansweredSince_;
};

// --replay without --data-dir plays from a fresh data dir, as a recording usually starts;
// it is removed when the run ends.
std::optional<std::filesystem::path> freshReplayDataDir(kvo::AppOptions& options) {
  if (!options.replay || options.dataDir) return std::nullopt;
  std::string pattern = (std::filesystem::temp_directory_path() / "kovara-replay-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  options.dataDir = pattern;
  return std::filesystem::path(pattern);
}

// --server, --proto, --ws-port and --tls as the shell takes them.
kvo::ConnectionSetup setupFrom(const kvo::AppOptions& options) {
  kvo::ConnectionSetup setup;
  for (const kvo::ServerOption& s : options.servers) setup.servers.push_back({s.name, s.host, s.port, 0});
  if (options.proto) setup.proto = *options.proto == "wss" ? kvo::GiaoThucMang::WSS : kvo::GiaoThucMang::TCP;
  setup.tls = options.tls;
  if (options.wsPort) setup.wsPort = *options.wsPort;
  return setup;
}

// --local-server: the game server in this process on loopback, TCP and WebSocket with TLS
// (its self-signed certificate is trusted), with its data beside the client's.
bool startLocalServer(kvo::server::GameServer& server, kvo::ConnectionSetup& setup,
                      kvo::AppOptions& options, std::string& error) {
  const auto dataDir = kvo::resolveDataDir(options.dataDir, kvo::processEnv, &error);
  if (!dataDir) return false;
  kvo::server::ServerConfig config = kvo::server::localServerConfig(*dataDir);
  config.tlsSelfSigned = true;
  try {
    const kvo::server::BoundPorts ports = server.start(config);
    options.servers = {{"Máy chủ trong máy", "127.0.0.1", ports.tcp}};
    setup.servers = {{"Máy chủ trong máy", "127.0.0.1", ports.tcp, 0}};
    setup.wsPort = ports.ws;
    setup.wsTls = true;
    setup.trustedCaFile = server.certificatePath().string();
    std::printf("kovara: local server on 127.0.0.1, TCP %d, WSS %d\n", ports.tcp, ports.ws);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  kvo::ParsedCommandLine parsed = kvo::parseCommandLine(args);
  if (parsed.exitCode >= 0) {
    std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  // Declared before the run: the client's connections close before the server stops.
  kvo::server::GameServer localServer;
  std::unique_ptr<kvo::SessionCapture> capture;
  const auto replayDataDir = freshReplayDataDir(parsed.options);
  kvo::ConnectionSetup setup = setupFrom(parsed.options);
  const kvo::SessionCapture::Settings captureSettings{parsed.options.record, parsed.options.recordAll,
                                                      parsed.options.replay, parsed.options.virtualTime};
  kvo::RunHooks hooks;
  hooks.localServer = [&](kvo::AppOptions& options, std::string& error) {
    const auto proto = setup.proto;
    if (!startLocalServer(localServer, setup, options, error)) return false;
    setup.proto = proto;
    return true;
  };
  hooks.client = [&](kvo::LoopEngine& engine) -> std::unique_ptr<kvo::ClientApp> {
    if (captureSettings.record || captureSettings.replay) {
      try {
        capture = std::make_unique<kvo::SessionCapture>(captureSettings);  // the game clock runs now
      } catch (const std::exception& e) {
        std::fprintf(stderr, "kovara: %s\n", e.what());
        return nullptr;
      }
      capture->apply(setup);
    }
    auto client = std::make_unique<ShellClient>(engine, setup, capture.get(), parsed.options.touch);
    if (!client->start()) return nullptr;
    return client;
  };
  hooks.runEnded = [&] {
    if (capture) capture->runEnded();
  };
  int code = kvo::runKovara(std::move(parsed.options), hooks);
  localServer.stop();
  if (capture) {
    const int captured = capture->summarize();
    if (code == 0) code = captured;
    capture.reset();
  }
  if (replayDataDir) {
    std::error_code ec;
    std::filesystem::remove_all(*replayDataDir, ec);
  }
  return code;
}
