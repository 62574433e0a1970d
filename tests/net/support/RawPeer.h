#pragma once
// A loopback TCP server on an ephemeral port whose one connection is driven by a script
// running on its own thread: the peer for what real servers never send.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kvo::test {

class RawConn {
 public:
  explicit RawConn(int fd) : fd_(fd) {}
  // Reads until CR LF CR LF; returns the request ("" when the client went away).
  std::string ReadRequest(int timeoutMs = 3000);
  // The Sec-WebSocket-Key of a request.
  static std::string KeyOf(const std::string& request);
  // A 101 answer with the right accept value for the request.
  static std::string Accept101(const std::string& request);
  void Send(const std::string& bytes);
  void Send(const std::vector<uint8_t>& bytes);
  // Reads exactly n bytes (fewer when the client closed or the deadline passed).
  std::vector<uint8_t> Read(size_t n, int timeoutMs = 3000);
  // Bytes that arrive within timeoutMs, without waiting for a count.
  std::vector<uint8_t> ReadAvailable(int timeoutMs);
  // Reads one client frame and unmasks it; opcode 0xFF when none arrived.
  struct Frame {
    uint8_t b0 = 0;
    uint8_t b1 = 0;
    uint8_t opcode = 0xFF;
    std::vector<uint8_t> header;
    std::vector<uint8_t> payload;
  };
  Frame ReadFrame(int timeoutMs = 3000);
  // True when the client closes its side within timeoutMs.
  bool WaitClientEof(int timeoutMs);
  void CloseNow();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Encodes an unmasked server frame with raw header fields.
std::vector<uint8_t> ServerFrame(uint8_t b0, const std::vector<uint8_t>& payload);

class RawPeer {
 public:
  using Script = std::function<void(RawConn&)>;
  explicit RawPeer(Script script);
  ~RawPeer();
  int port() const { return port_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace kvo::test
