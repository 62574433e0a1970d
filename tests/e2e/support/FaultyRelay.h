#pragma once
// A loopback relay in front of the game server that can fail the way networks do: a server
// that accepts and never answers, a connection gone silent with its sockets still open, and
// a connection shut under the client while the server stays up. Each connection the relay
// accepts gets its own link to the server; faults apply to the links open at the time, so a
// client that connects again afterwards gets through (unless new links are held silent).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kvo::test {

class FaultyRelay {
 public:
  // Relays to 127.0.0.1:serverPort; listens on a free loopback port.
  explicit FaultyRelay(int serverPort);
  ~FaultyRelay();
  FaultyRelay(const FaultyRelay&) = delete;
  FaultyRelay& operator=(const FaultyRelay&) = delete;

  int port() const { return port_; }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }
  // While set, new connections are accepted and then nothing passes either way.
  void holdNewSilent(bool silent) { silentNew_ = silent; }
  // The open connections pass nothing more either way; their sockets stay open.
  void muteOpen() { request(Fault::Mute); }
  // The open connections are shut under the client (it reads the end) and at the server.
  void cutOpen() { request(Fault::Cut); }

 private:
  enum class Fault { None, Mute, Cut };
  struct Link {
    int client = -1;
    int server = -1;  // -1: held silent, never connected
    bool muted = false;
  };
  void request(Fault fault);
  void loop();
  void acceptOne();
  void pass(Link& link, bool fromClient);
  void apply(Fault fault);
  static void closeLink(Link& link);

  int serverPort_;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silentNew_{false};
  std::atomic<int> accepted_{0};
  std::mutex faultMutex_;
  std::vector<Fault> faults_;
  std::vector<Link> links_;  // the relay thread only
  std::thread thread_;
};

}  // namespace kvo::test
