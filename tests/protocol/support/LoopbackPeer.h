#pragma once
// The server side of the game wire format on a real loopback TCP socket (ephemeral port),
// built from the same framing code as the client. It serves one client at a time: it
// answers the key request with the key message, then exchanges scrambled frames.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "wire/Framing.h"
#include "wire/Scrambler.h"

namespace kvo::test {

class LoopbackPeer {
 public:
  static constexpr int8_t DEFAULT_KEY[] = {0x21, 0x5A, -0x31, 0x07};

  struct Options {
    std::vector<int8_t> key{std::begin(DEFAULT_KEY), std::end(DEFAULT_KEY)};  // as sent
    std::string IP2;
    int32_t PORT2 = 0;
    bool isConnect2 = false;
    bool answerKey = true;  // false: ignore the key request
    bool autoPong = false;  // answer -29/9 with -29/9
    bool echo = false;      // send every other received frame straight back
  };

  LoopbackPeer() : LoopbackPeer(Options{}) {}
  explicit LoopbackPeer(Options options);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int port() const { return port_; }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }
  // The key message went out on the current connection.
  bool keyed() const { return keyed_.load(); }
  bool waitKeyed(std::chrono::milliseconds timeout = std::chrono::seconds(3));
  bool waitAccepted(int n, std::chrono::milliseconds timeout = std::chrono::seconds(3));

  // Next frame the client sent (key request and pings not included).
  std::optional<Frame> receive(std::chrono::milliseconds timeout = std::chrono::seconds(3));
  // Every byte the client sent on the current connection, as it arrived (scrambled).
  std::vector<int8_t> rawReceived();
  // Pings received on the current connection.
  int pings() const { return pings_.load(); }

  // A frame to the client, scrambled with the peer's key once keyed.
  void send(int8_t command, const std::vector<int8_t>& payload);
  // Several frames in one write.
  void sendBurst(const std::vector<Frame>& frames);
  // Bytes as they are, not framed and not scrambled.
  void sendRaw(const std::vector<int8_t>& bytes);
  void setAutoPong(bool on) { options_.autoPong = on; }
  // Closes the current client connection.
  void closeClient();
  // The client closed its side (or closeClient was called).
  bool waitClientGone(std::chrono::milliseconds timeout = std::chrono::seconds(3));

  const std::vector<int8_t>& keyInUse() const { return keyInUse_; }

 private:
  void run();
  void serve(int fd);
  void onFrame(const Frame& frame);
  void writeBytes(const std::vector<int8_t>& bytes);

  Options options_;
  std::vector<int8_t> keyInUse_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<bool> keyed_{false};
  std::atomic<int> pings_{0};

  std::mutex writeMutex_;  // client fd, scrambler's write side
  int clientFd_ = -1;
  Scrambler scrambler_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> frames_;
  std::vector<int8_t> raw_;
  bool clientOpen_ = false;

  std::thread thread_;
};

}  // namespace kvo::test
