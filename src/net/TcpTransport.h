#pragma once
// Plain TCP transport: blocking reads on the session's reader thread, writes buffered until
// Flush. The two directions share the socket without a lock of their own.
#include <atomic>
#include <memory>
#include <vector>

#include "net/INetTransport.h"
#include "net/Socket.h"

namespace kvo {

class TcpTransport : public INetTransport {
 public:
  static constexpr size_t DOC_DEM = 8192;

  TcpTransport();
  ~TcpTransport() override;

  void Connect(const std::string& host, int cong) override;
  bool IsOpen() const override { return mo_.load(); }
  bool CoLuongRieng() const override { return true; }
  // 1 when bytes are waiting (buffered or on the socket), else 0.
  int Available() override;
  void Mark() override {}
  void Rollback() override {}
  int8_t ReadSByte() override;
  std::vector<uint8_t> ReadBytes(int n) override;
  void Write(std::span<const uint8_t> khung, int viTri, int soByte) override;
  void Flush() override;
  void Close() noexcept override;

 private:
  // Refills the read buffer; false at the end of the stream.
  bool Fill();

  std::unique_ptr<Socket> sc;  // created with the object, so Close never races its creation
  std::atomic<bool> mo_{false};
  // Read side (reader thread only).
  std::vector<uint8_t> doc;
  size_t docDau = 0;
  size_t docCuoi = 0;
  // Write side (sender thread only).
  std::vector<uint8_t> ghi;
};

}  // namespace kvo
