#pragma once
// Finds out, on a thread of its own, whether a server answers a WebSocket over TLS whose
// certificate checks out (against the trusted CAs, as a real connection would): the login
// screen offers that in place of a plain connection only where the server has one.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace kvo {

class WsTransport;

class WssTlsProbe {
 public:
  enum class Result { Running, Yes, No };

  WssTlsProbe(std::string host, int port);
  // Ends a probe still connecting and waits for its thread.
  ~WssTlsProbe();
  WssTlsProbe(const WssTlsProbe&) = delete;
  WssTlsProbe& operator=(const WssTlsProbe&) = delete;

  Result result() const { return result_.load(); }
  const std::string& host() const { return host_; }
  int port() const { return port_; }

 private:
  std::string host_;
  int port_;
  std::atomic<Result> result_{Result::Running};
  std::unique_ptr<WsTransport> transport_;
  std::thread thread_;
};

}  // namespace kvo
