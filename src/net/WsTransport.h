#pragma once
// The game session's byte stream inside a WebSocket, over plain TCP or TLS. Every Flush
// travels as one masked binary frame; a reader thread unpacks incoming frames into a queue
// the session reads from as from a plain stream (frame boundaries carry no meaning).
//
// Threads: the frame reader (fills nhan, answers pings), the session's reader (takes from
// nhan, waits on khoa) and the session's sender (Write, Flush). khoa guards nhan, khoaGhi
// whole frames on the stream; the two are never held together.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/ByteQueue.h"
#include "net/INetTransport.h"
#include "net/Socket.h"
#include "net/TlsStream.h"
#include "net/WsFrameCodec.h"
#include "net/WsHandshake.h"

namespace kvo {

class WsTransport : public INetTransport {
 public:
  static constexpr std::string_view GUID_WS = kvo::GUID_WS;
  static constexpr uint64_t KHUNG_TOI_DA = kvo::KHUNG_TOI_DA;
  // Safety net for waiting readers; every append and the end of the connection wake them.
  static constexpr int CHO_TOI_DA_MS = 200;
  static constexpr size_t THAN_DEM_DAU = 8192;
  static constexpr size_t VAO_DEM = 65536;

  WsTransport();
  ~WsTransport() override;
  WsTransport(const WsTransport&) = delete;
  WsTransport& operator=(const WsTransport&) = delete;

  // TCP connect, TLS when NetConfig::DungTls, the upgrade handshake, then the reader.
  void Connect(const std::string& host, int cong) override;
  bool IsOpen() const override { return mo.load(); }
  bool CoLuongRieng() const override { return true; }
  int Available() override;
  void Mark() override;
  void Rollback() override;
  int8_t ReadSByte() override;
  std::vector<uint8_t> ReadBytes(int n) override;
  void Write(std::span<const uint8_t> khung, int viTri, int soByte) override;
  void Flush() override;
  void Close() noexcept override;

  // Why the frame reader stopped ("" while it runs): a broken stream, a bad frame, the
  // server's close.
  std::string LyDoDong() const;

 private:
  void BatTay(const std::string& host, int cong, Deadline han);
  void VongDoc();
  // Reads exactly n bytes from the stream or raises NetError(loiKhiDut).
  void DocDay(uint8_t* ra, size_t n, const char* loiKhiDut);
  // The next n bytes as one span: inside the input buffer when they are there already,
  // else gathered in than (which only grows).
  std::span<const uint8_t> DocThan(size_t n, std::vector<uint8_t>& than);
  // Refills the input buffer; raises NetError(loiKhiDut) at the end of the stream.
  void NapVao(const char* loiKhiDut);
  void GuiKhung(uint8_t maOp, std::span<const uint8_t> than, std::vector<uint8_t>& khung);
  // Waits, holding lock on khoa, until n bytes are queued; raises "WebSocket đã đóng".
  void ChoDu(std::unique_lock<std::mutex>& lock, int n);
  void KetThucDoc(const std::string& lyDo);
  // Takes khoaGhi within CHO_TOI_DA_MS; false when a blocked sender holds it.
  bool LayKhoaGhi(std::unique_lock<std::mutex>& lock);

  ByteQueue nhan;
  mutable std::mutex khoa;
  std::condition_variable coDuLieu;
  std::string lyDoDong;  // under khoa

  // Frame reader only: bytes read from the stream and not parsed yet, so a small frame
  // costs one read instead of one per header part.
  std::vector<uint8_t> vao;
  size_t vaoDau = 0;
  size_t vaoCuoi = 0;

  std::vector<uint8_t> choGui;    // sender thread only
  std::vector<uint8_t> khungGui;  // sender thread only: the frame of the last Flush
  std::atomic<bool> mo{false};
  std::atomic<bool> daDong{false};  // Close was called

  std::unique_ptr<Socket> sc;
  std::unique_ptr<TlsStream> tls;
  std::atomic<IByteStream*> dong{nullptr};
  std::thread luongDoc;
  std::mutex khoaGhi;
};

}  // namespace kvo
