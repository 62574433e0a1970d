// The main session over WsTransport: python3-websockets relays the game framing, unchanged,
// to the loopback game peer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "net/INetPreferences.h"
#include "net/NetConfig.h"
#include "protocol/Session_ME.h"
#include "protocol/support/LoopbackPeer.h"
#include "protocol/support/SessionTestKit.h"

namespace kvo {
namespace {

using test::RecordingHandler;
using Event = RecordingHandler::Event;

// Keeps settings in a map that vanishes with the object, so the test neither depends on stored
// preferences nor changes them.
class MemoryPreferences : public INetPreferences {
 public:
  std::optional<int> GetInt(std::string_view key) override {
    auto it = values_.find(std::string(key));
    // A missing key gives nullopt, which stays distinct from a stored 0.
    return it == values_.end() ? std::nullopt : std::optional<int>(it->second);
  }
  void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void Save() override {}

 private:
  std::map<std::string, int> values_;
};

// The relay script; stops when its stdin closes.
class Relay {
 public:
  explicit Relay(int targetPort) {
    int in[2], out[2];
    // On failure pid_ and both descriptors stay -1: the destructor then does nothing, and port()
    // times out with 0 because poll ignores negative descriptors.
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    // The child closes its copy of the write end of its own stdin; while it held one, it would
    // never see end of file. _exit after a failed exec keeps it from running the test program's
    // exit handlers.
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      const std::string script = std::string(KVO_SOURCE_DIR) + "/tests/protocol/peers/ws_relay.py";
      const std::string port = std::to_string(targetPort);
      ::execl("/usr/bin/python3", "python3", script.c_str(), port.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Relay() {
    // Closing the pipe is the stop signal. The relay gets two seconds to exit before it is killed,
    // and it is reaped either way so no zombie remains.
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        ::usleep(5000);
      }
    }
    // Closed last, so the relay can still write while it shuts down.
    if (stdout_ >= 0) ::close(stdout_);
  }
  // The port from the "PORT <n>" line, 0 when none came within the deadline.
  int port(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{stdout_, POLLIN, 0};
      // Short 50 ms waits let the loop notice its deadline even when the relay prints nothing.
      if (::poll(&fd, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(stdout_, buf, sizeof buf);
      // End of file means the relay has exited, so waiting longer is pointless.
      if (n <= 0) return 0;
      text.append(buf, static_cast<size_t>(n));
      const auto at = text.find("PORT ");
      // Waits for the newline as well, since a read may end in the middle of the number: "PORT 80"
      // of "PORT 8080".
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        return std::stoi(text.substr(at + 5));
      }
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
};

class SessionWs : public ::testing::Test {
 protected:
  void SetUp() override {
    NetConfig::DatLaiMacDinh();
    // Installed before Chon(), so the choice of WSS already works with the in-memory store.
    NetConfig::SetPreferences(std::make_shared<MemoryPreferences>());
    NetConfig::Chon(GiaoThucMang::WSS);
  }
  // NetConfig is shared by the whole process; without the reset later tests would go through
  // WebSocket too.
  void TearDown() override { NetConfig::DatLaiMacDinh(); }
};

TEST_F(SessionWs, KeyExchangeAndMessagesBothWaysInsideWebSocketFrames) {
  test::LoopbackPeer::Options options;
  options.echo = true;
  test::LoopbackPeer peer(options);
  Relay relay(peer.port());
  const int wsPort = relay.port();
  ASSERT_GT(wsPort, 0) << "python3-websockets relay did not start";
  // connect() below is given the game peer's port, but over WebSocket this port is used, as the
  // logged address shows.
  NetConfig::SetWssCongMacDinh(wsPort);

  test::LogCapture log;
  RecordingHandler handler;
  Session_ME session;
  session.setHandler(&handler);
  session.connect("127.0.0.1", peer.port());
  EXPECT_EQ(session.giaoThuc, GiaoThucMang::WSS);
  ASSERT_TRUE(test::eventually([&] { return handler.has(Event::ConnectOK, true); },
                               [&] { session.update(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(log.contains("Nối máy chủ: ws://127.0.0.1:" + std::to_string(wsPort) + "/"));
  ASSERT_TRUE(peer.waitKeyed());

  Message chat(44);
  chat.writer().writeUTF("xin chào");
  session.sendMessage(std::move(chat));
  const std::vector<int8_t> big(70000, 4);
  peer.send(66, big);  // long form, several WebSocket frames' worth
  // The echo and the big message may arrive in either order, so both are awaited and then looked
  // for by content.
  ASSERT_TRUE(test::eventually([&] { return handler.messageCount() >= 2; },
                               [&] { session.update(); }, std::chrono::seconds(5)));
  const auto got = handler.messages();
  bool sawEcho = false, sawBig = false;
  for (const auto& m : got) {
    // writeUTF puts two length bytes before the text: nine UTF-8 bytes, as "à" takes two, make a
    // payload of 11.
    sawEcho |= m.command == 44 && m.payload.size() == 2 + std::string("xin chào").size();
    sawBig |= m.command == 66 && m.payload == big;
  }
  EXPECT_TRUE(sawEcho);
  EXPECT_TRUE(sawBig);

  session.close();
  EXPECT_FALSE(session.isConnected());
}

}  // namespace
}  // namespace kvo
