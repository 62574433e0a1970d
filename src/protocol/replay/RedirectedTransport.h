#pragma once
// A plain TCP transport that connects to one fixed loopback port whatever address the
// session asks for: a replay sends each variant's sessions to the peer playing its part.
#include <memory>

#include "net/TcpTransport.h"

namespace kvo::replay {

class RedirectedTransport : public INetTransport {
 public:
  explicit RedirectedTransport(int port) : port_(port) {}

  void Connect(const std::string& /*host*/, int /*port*/) override { tcp_.Connect("127.0.0.1", port_); }
  bool IsOpen() const override { return tcp_.IsOpen(); }
  bool CoLuongRieng() const override { return tcp_.CoLuongRieng(); }
  int Available() override { return tcp_.Available(); }
  void Mark() override { tcp_.Mark(); }
  void Rollback() override { tcp_.Rollback(); }
  int8_t ReadSByte() override { return tcp_.ReadSByte(); }
  std::vector<uint8_t> ReadBytes(int n) override { return tcp_.ReadBytes(n); }
  void Write(std::span<const uint8_t> khung, int viTri, int soByte) override { tcp_.Write(khung, viTri, soByte); }
  void Flush() override { tcp_.Flush(); }
  void Close() noexcept override { tcp_.Close(); }

 private:
  const int port_;
  TcpTransport tcp_;
};

}  // namespace kvo::replay
