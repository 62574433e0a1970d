#pragma once
// The game session's byte stream inside a WebSocket, over plain TCP or TLS. Every Flush
// travels as one masked binary frame; incoming frames are unpacked into a queue the session
// reads from as from a plain stream (frame boundaries carry no meaning).
//
// Who unpacks: a session reader that finds the queue short reads the frames itself while
// the stream is free, so a reply costs no hand-over between threads. The frame reader
// thread takes the stream whenever no session reader has used it for NGHI_DOC_MS, so pings
// are answered while the session reads nothing; what it queues wakes a waiting reader once
// per batch (just before it reads from the stream again), and only when that reader's
// bytes are all there.
//
// Threads: the frame reader, the session's reader (Available, Mark, Rollback, ReadSByte,
// ReadBytes) and the session's sender (Write, Flush). khoaDong is held by whoever reads
// the stream (and guards vao, than, khungPong); khoa guards nhan and the hand-over state;
// khoaGhi whole frames on the stream. khoa is never held while taking another lock.
#include <array>
#include <atomic>
#include <chrono>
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
  // Safety net for waiting readers; their bytes and the end of the connection wake them.
  static constexpr int CHO_TOI_DA_MS = 200;
  // The frame reader thread takes the stream when no session reader used it for this long.
  static constexpr int NGHI_DOC_MS = 100;
  static constexpr size_t THAN_DEM_DAU = 8192;
  static constexpr size_t VAO_DEM = 65536;
  // Received bytes the session has not taken yet: from this many on the frame reader thread
  // leaves the stream alone until the session catches up (TCP flow control does the rest).
  static constexpr int NHAN_TOI_DA = 1 << 20;

  // luonDungTls: TLS whatever NetConfig::DungTls says (a probe of the server's TLS endpoint).
  explicit WsTransport(bool luonDungTls = false);
  ~WsTransport() override;
  WsTransport(const WsTransport&) = delete;
  WsTransport& operator=(const WsTransport&) = delete;

  // TCP connect, TLS when NetConfig::DungTls (or always, see the constructor), the upgrade
  // handshake, then the reader.
  void Connect(const std::string& host, int cong) override;
  bool IsOpen() const override { return mo.load(); }
  bool MaHoa() const override { return daMaHoa.load(); }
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
  // Waits, without the stream, while a session reader waits for bytes (it is woken to read
  // them itself), reads the stream or has read it within NGHI_DOC_MS, or while NHAN_TOI_DA
  // bytes wait for the session.
  void ChoLuotDoc();
  // Holding khoaDong: reads one frame and acts on it (queues data, answers a ping). False
  // for the server's close frame.
  bool DocKhung();
  // Holding khoaDong: reads frames until n bytes are queued or the stream ends.
  void DocChoDu(int n);
  // Reads exactly n bytes from the stream or raises NetError(loiKhiDut).
  void DocDay(uint8_t* ra, size_t n, const char* loiKhiDut);
  // Holding khoaDong: the next n bytes as one span, inside the input buffer when they are
  // there already, else gathered in than (which only grows).
  std::span<const uint8_t> DocThan(size_t n);
  // Refills the input buffer; raises NetError(loiKhiDut) at the end of the stream.
  void NapVao(const char* loiKhiDut);
  // A read from the stream that may block: wakes the waiting reader first when its bytes
  // were queued since the last wake-up.
  size_t DocTuDong(uint8_t* ra, size_t n);
  void DanhThucNguoiCho();
  void GuiKhung(uint8_t maOp, std::span<const uint8_t> than, std::vector<uint8_t>& khung);
  // Waits, holding lock on khoa, until n bytes are queued (reading the stream itself when
  // it is free); raises "WebSocket đã đóng".
  void ChoDu(std::unique_lock<std::mutex>& lock, int n);
  // The stream ended; the first reason given is kept.
  void KetThucDoc(const std::string& lyDo);
  // Under khoaGhi: the mask of the next frame.
  WsMaskKey MatNaMoi();
  // Takes khoaGhi within CHO_TOI_DA_MS; false when a blocked sender holds it.
  bool LayKhoaGhi(std::unique_lock<std::mutex>& lock);

  ByteQueue nhan;
  mutable std::mutex khoa;
  std::condition_variable coDuLieu;
  std::condition_variable luotDoc;  // the frame reader thread's turn at the stream
  std::string lyDoDong;             // under khoa
  bool daKetThuc = false;           // under khoa: the stream ended, lyDoDong says why
  int canDoc = 0;                   // under khoa: bytes the sleeping reader needs, 0: none sleeps
  bool dangDocTrucTiep = false;     // under khoa: a session reader reads the stream
  std::chrono::steady_clock::time_point lanDocTrucTiep;  // under khoa: when it last did

  // Under khoaDong: bytes read from the stream and not parsed yet, so a small frame costs
  // one read instead of one per header part; the payload of a frame larger than that; the
  // last pong.
  std::mutex khoaDong;
  std::vector<uint8_t> vao;
  size_t vaoDau = 0;
  size_t vaoCuoi = 0;
  std::vector<uint8_t> than;
  std::vector<uint8_t> khungPong;
  bool coMoi = false;  // bytes queued since the last wake-up

  std::vector<uint8_t> choGui;    // sender thread only
  std::vector<uint8_t> khungGui;  // sender thread only: the frame of the last Flush
  std::atomic<bool> mo{false};
  std::atomic<bool> daDong{false};  // Close was called
  std::atomic<bool> daMaHoa{false};  // the TLS handshake succeeded
  const bool luonDungTls;

  std::unique_ptr<Socket> sc;
  std::unique_ptr<TlsStream> tls;
  std::atomic<IByteStream*> dong{nullptr};
  std::thread luongDoc;
  std::mutex khoaGhi;
  std::array<uint8_t, 256> matNa{};  // under khoaGhi: random bytes for the next masks
  size_t matNaDung = 256;            // how many of them are used
};

}  // namespace kvo
