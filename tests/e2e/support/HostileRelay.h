#pragma once
// A server turned hostile: a loopback relay between the client and the real game server
// that passes the game through and, on request, floods the client with frames of its own.
// It reads the key message on its way, so it can frame and scramble what it adds in step
// with what the server sends; the client cannot tell the two apart.
//
// Every flood is bounded in frames and in time and stops by itself, also when the client
// stops reading (writes wait on poll with the flood's deadline).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "wire/Framing.h"
#include "wire/Scrambler.h"

namespace kvo::test {

class HostileRelay {
 public:
  // Relays to the game server on 127.0.0.1:serverPort; listens on a free loopback port.
  explicit HostileRelay(int serverPort);
  ~HostileRelay();
  HostileRelay(const HostileRelay&) = delete;
  HostileRelay& operator=(const HostileRelay&) = delete;

  int port() const { return port_; }
  // The current client has its key: added frames can go out.
  bool keyed() const { return keyed_.load(); }

  // next(i) gives frame i, or none to stop. Runs on the relay's flood thread.
  using FrameSource = std::function<std::optional<Frame>(size_t i)>;
  struct Flood {
    size_t frames = 0;  // frames that went out whole
    size_t bytes = 0;
    bool timedOut = false;  // the deadline ended it
    bool clientGone = false;
  };
  // Starts sending frames from next until it gives none, maxFrames are out or maxMs passed.
  void startFlood(FrameSource next, size_t maxFrames, std::chrono::milliseconds maxTime);
  bool flooding() const { return flooding_.load(); }
  // While held the relay reads nothing from the client: its socket fills up.
  void holdUpstream(bool hold) { holdUpstream_ = hold; }
  // Waits for the flood to end and tells how it went.
  Flood finishFlood();

 private:
  void acceptLoop();
  void relay(int clientFd);
  void clientToServer(int clientFd, int serverFd);
  void serverToClient(int serverFd, int clientFd);
  // Writes one whole frame to the client; false when it is gone or the deadline passed
  // before a byte of the frame went out.
  bool writeFrame(const Frame& frame, std::chrono::steady_clock::time_point deadline);

  int serverPort_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> keyed_{false};
  std::atomic<bool> holdUpstream_{false};

  std::mutex writeMutex_;  // the client's socket and scrOut_
  int clientFd_ = -1;
  Scrambler scrOut_;       // toward the client: the relay's own write cursor

  std::atomic<bool> flooding_{false};
  std::thread flood_;
  Flood floodResult_;
  std::thread thread_;
};

// Resident memory of this process, in bytes.
size_t residentBytes();

// Bytes of every regular file under dir.
uintmax_t directoryBytes(const std::filesystem::path& dir);

// Built with AddressSanitizer: its quarantine keeps freed memory, so resident memory says
// nothing about the client's bounds.
constexpr bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace kvo::test
