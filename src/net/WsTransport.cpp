/*
 * Carries a session's byte stream over a WebSocket client connection. Incoming bytes pass from the
 * stream through vao to DocKhung, which queues data in nhan for ReadSByte and ReadBytes. DocKhung
 * runs either in VongDoc on the frame reader thread or in DocChoDu on the thread of the waiting
 * reader, and khoaDong admits one of them at a time. Outgoing bytes gather in choGui until Flush
 * sends them as one frame. When the stream ends or Close is called, mo turns false, and that is
 * what ends the loops and waits.
 */
#include "net/WsTransport.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "net/ByteRange.h"
#include "net/NetConfig.h"
#include "net/NetError.h"
#include "platform/base/mSystem.h"

namespace kvo {

namespace {

template <size_t N>
std::array<uint8_t, N> randomBytes() {
  std::array<uint8_t, N> out;
  if (RAND_bytes(out.data(), static_cast<int>(N)) != 1) throw NetError("không lấy được số ngẫu nhiên");
  return out;
}

constexpr auto CHO_TOI_DA = std::chrono::milliseconds(WsTransport::CHO_TOI_DA_MS);

}  // namespace

WsTransport::WsTransport(bool luonDungTls)
    : vao(VAO_DEM), than(THAN_DEM_DAU), luonDungTls(luonDungTls), sc(std::make_unique<Socket>()) {
  choGui.reserve(1024);
}

WsTransport::~WsTransport() {
  // Must come before the join: the frame reader may be blocked in a read without a deadline, and
  // shutting the stream down is what ends it.
  Close();
  if (luongDoc.joinable()) luongDoc.join();
}

void WsTransport::Connect(const std::string& host, int cong) {
  // One deadline covers the TCP connect, the TLS handshake and the upgrade together, not each of
  // them.
  const Deadline han = Deadline::afterMs(NetConfig::TcpHanChoKetNoiMs());
  sc->Connect(host, cong, han);
  if (luonDungTls || NetConfig::DungTls()) {
    tls = std::make_unique<TlsStream>(*sc, host, TlsOptions{NetConfig::WssBoQuaChungChi(), NetConfig::WssTepCaThem()}, han);
    dong = tls.get();
    daMaHoa = true;
  } else {
    dong = sc.get();
  }
  BatTay(host, cong, han);
  mo = true;
  // Close on another thread may have cleared mo just before the line above set it again. Close
  // sets daDong first, so that case shows here and the transport does not stay open.
  if (daDong) {
    mo = false;
    throw NetError("WebSocket đã đóng");
  }
  luongDoc = std::thread(&WsTransport::VongDoc, this);
}

void WsTransport::BatTay(const std::string& host, int cong, Deadline han) {
  const std::string khoaWs = WsKhoaBatTay(randomBytes<16>());
  const std::string yeuCau = WsYeuCauBatTay(NetConfig::DuongDanChuan(), host, cong, khoaWs);
  IByteStream* d = dong.load();
  d->WriteAll(reinterpret_cast<const uint8_t*>(yeuCau.data()), yeuCau.size(), han);
  // One byte at a time, so not a byte of the first frame is taken with the answer.
  std::string traLoi;
  while (!WsTraLoiDu(traLoi)) {
    uint8_t c = 0;
    if (d->ReadSome(&c, 1, han) == 0) {
      throw NetError(daDong ? "WebSocket đã đóng" : "máy chủ đóng kết nối giữa lời chào WebSocket");
    }
    traLoi.push_back(static_cast<char>(c));
  }
  WsKiemTraTraLoi(traLoi, khoaWs);
}

void WsTransport::DanhThucNguoiCho() {
  if (!coMoi) return;
  // Cleared even when the waiting reader still lacks bytes; the next data frame sets it again.
  coMoi = false;
  std::lock_guard lock(khoa);
  if (canDoc > 0 && nhan.Available() >= canDoc) coDuLieu.notify_all();
}

size_t WsTransport::DocTuDong(uint8_t* ra, size_t n) {
  DanhThucNguoiCho();
  return dong.load()->ReadSome(ra, n, Deadline::none());
}

void WsTransport::NapVao(const char* loiKhiDut) {
  // Starts over at the front of vao, so it may run only when all buffered bytes are used up, as
  // DocDay ensures.
  vaoDau = 0;
  vaoCuoi = DocTuDong(vao.data(), vao.size());
  if (vaoCuoi == 0) throw NetError(loiKhiDut);
}

// With 10 bytes buffered and n = 100000, the 10 are copied first, the remaining 99990 are read
// straight into ra until fewer than 65536 are missing, and the rest comes through vao.
void WsTransport::DocDay(uint8_t* ra, size_t n, const char* loiKhiDut) {
  while (n > 0) {
    if (vaoDau == vaoCuoi) {
      if (n >= vao.size()) {
        // Large remainders go straight to their place.
        const size_t got = DocTuDong(ra, n);
        if (got == 0) throw NetError(loiKhiDut);
        ra += got;
        n -= got;
        continue;
      }
      NapVao(loiKhiDut);
    }
    const size_t take = std::min(n, vaoCuoi - vaoDau);
    std::memcpy(ra, vao.data() + vaoDau, take);
    vaoDau += take;
    ra += take;
    n -= take;
  }
}

std::span<const uint8_t> WsTransport::DocThan(size_t n) {
  if (vaoCuoi - vaoDau >= n) {
    // No copy is made, so the span holds only until vao is refilled; DocKhung is done with it
    // before it reads again.
    const std::span<const uint8_t> inBuffer(vao.data() + vaoDau, n);
    vaoDau += n;
    return inBuffer;
  }
  if (n > than.size()) than.resize(n);
  DocDay(than.data(), n, "kết nối WebSocket đứt giữa phần thân khung");
  return std::span<const uint8_t>(than.data(), n);
}

bool WsTransport::DocKhung() {
  uint8_t dau[14];
  DocDay(dau, 2, "kết nối WebSocket đứt");
  const size_t dauSize = WsHeaderSizeFrom(dau[1]);
  DocDay(dau + 2, dauSize - 2, "kết nối WebSocket đứt");
  // Never nullopt: dau holds exactly the bytes the second byte calls for, so the decoder either
  // returns a header or raises.
  const WsFrameHeader h = *DecodeWsHeader(std::span<const uint8_t>(dau, dauSize), WsDecodeRules{});
  // The length is at most KHUNG_TOI_DA here.
  const std::span<const uint8_t> payload = DocThan(static_cast<size_t>(h.length));
  if (h.opcode == WsOpcode::Ping) {
    // The pong echoes the ping's payload, which still lies in vao or than; khoaDong keeps it in
    // place until the frame is sent.
    GuiKhung(WsOpcode::Pong, payload, khungPong);
  } else if (h.opcode == WsOpcode::Close) {
    return false;
  } else if (h.opcode != WsOpcode::Pong && !payload.empty()) {
    // Text, binary, continuation and even unassigned opcodes are queued alike, and fin is not
    // looked at, because the session sees one continuous stream.
    std::lock_guard lock(khoa);
    nhan.Ghi(payload, 0, static_cast<int>(payload.size()));
    coMoi = true;
  }
  return true;
}

void WsTransport::ChoLuotDoc() {
  std::unique_lock lock(khoa);
  const auto nghi = std::chrono::milliseconds(NGHI_DOC_MS);
  while (mo && !daKetThuc) {
    if (canDoc > 0) {
      coDuLieu.notify_all();  // the waiting reader takes the stream from here
      luotDoc.wait_for(lock, nghi);
      continue;
    }
    if (dangDocTrucTiep || nhan.Available() >= NHAN_TOI_DA) {
      // Nothing signals luotDoc when the session drains the queue or finishes its own reading, so
      // this timeout is how the thread notices.
      luotDoc.wait_for(lock, nghi);
      continue;
    }
    // If a session reader last finished 40 ms ago, the thread sleeps the remaining 60 ms and then
    // looks at everything again, as a new reader may have come.
    const auto het = lanDocTrucTiep + nghi;
    if (std::chrono::steady_clock::now() >= het) return;
    luotDoc.wait_until(lock, het);
  }
}

void WsTransport::VongDoc() {
  std::string lyDo = "WebSocket đã đóng";
  try {
    for (;;) {
      ChoLuotDoc();
      // Taken anew for each frame, so a session reader can step in between two. It may also have
      // done so since ChoLuotDoc returned, hence the second look at mo.
      std::lock_guard dongLock(khoaDong);
      if (!mo) break;
      if (!DocKhung()) {
        lyDo = "máy chủ đóng WebSocket";
        break;
      }
    }
  } catch (const std::exception& e) {
    lyDo = e.what();
  }
  KetThucDoc(lyDo);
}

// Whole frames are read, so more than n bytes can end up queued: for n = 10, three frames of 4
// bytes leave 12. Errors do not leave this method; KetThucDoc records them and ChoDu raises once
// it finds mo false.
void WsTransport::DocChoDu(int n) {
  try {
    for (;;) {
      {
        std::lock_guard lock(khoa);
        if (nhan.Available() >= n || !mo) return;
      }
      if (!DocKhung()) {
        KetThucDoc("máy chủ đóng WebSocket");
        return;
      }
    }
  } catch (const std::exception& e) {
    KetThucDoc(e.what());
  }
}

void WsTransport::KetThucDoc(const std::string& lyDo) {
  std::lock_guard lock(khoa);
  // Both reading paths can report an end; the later report changes nothing.
  if (daKetThuc) return;
  if (!daDong) mSystem::log("WebSocket: " + lyDo);
  daKetThuc = true;
  lyDoDong = lyDo;  // before mo, so whoever sees the end also sees why
  mo = false;
  coDuLieu.notify_all();
  luotDoc.notify_all();
}

std::string WsTransport::LyDoDong() const {
  std::lock_guard lock(khoa);
  return lyDoDong;
}

void WsTransport::GuiKhung(uint8_t maOp, std::span<const uint8_t> than, std::vector<uint8_t>& khung) {
  IByteStream* d = dong.load();
  if (!d) throw NetError("WebSocket chưa kết nối");
  // Covers the mask as well as the write: matNa is shared, and a pong from a reading thread must
  // not land in the middle of a Flush.
  std::lock_guard lock(khoaGhi);
  const WsMaskKey mask = MatNaMoi();
  khung.clear();
  EncodeWsFrame(khung, maOp, than, &mask);
  d->WriteAll(khung.data(), khung.size(), Deadline::none());
}

// matNaDung starts at 256, so the first call fills matNa; each fill then serves 64 keys of 4
// bytes.
WsMaskKey WsTransport::MatNaMoi() {
  // One call to the random generator serves many frames; every key still comes from it.
  if (matNaDung + 4 > matNa.size()) {
    if (RAND_bytes(matNa.data(), static_cast<int>(matNa.size())) != 1) {
      throw NetError("không lấy được số ngẫu nhiên");
    }
    // Reached only after a successful fill, so a failure leaves the old bytes marked as used and
    // no key is handed out twice.
    matNaDung = 0;
  }
  WsMaskKey key;
  std::memcpy(key.data(), matNa.data() + matNaDung, key.size());
  matNaDung += key.size();
  return key;
}

int WsTransport::Available() {
  std::lock_guard lock(khoa);
  return nhan.Available();
}

void WsTransport::Mark() {
  std::lock_guard lock(khoa);
  nhan.Mark();
}

void WsTransport::Rollback() {
  std::lock_guard lock(khoa);
  nhan.Rollback();
}

void WsTransport::ChoDu(std::unique_lock<std::mutex>& lock, int n) {
  while (nhan.Available() < n) {
    // Checked only while bytes are short, so data queued before the server ended the stream can
    // still be read.
    if (!mo) throw NetError("WebSocket đã đóng");
    // Only tried, never waited for: DocKhung takes khoa while khoaDong is held, so blocking here
    // with khoa held could deadlock.
    std::unique_lock dongLock(khoaDong, std::try_to_lock);
    if (dongLock) {
      // The stream is free: read the frames here rather than wait for the frame reader.
      dangDocTrucTiep = true;
      // DocChoDu and DocKhung lock khoa themselves, and it is not recursive.
      lock.unlock();
      DocChoDu(n);
      dongLock.unlock();
      lock.lock();
      dangDocTrucTiep = false;
      lanDocTrucTiep = std::chrono::steady_clock::now();
      continue;
    }
    canDoc = n;
    // Releases khoa while asleep. After a wake-up or the timeout the loop counts the bytes again
    // and, if they are still short, tries for the stream once more.
    coDuLieu.wait_for(lock, CHO_TOI_DA);
    canDoc = 0;
  }
}

int8_t WsTransport::ReadSByte() {
  std::unique_lock lock(khoa);
  // Returns with khoa still held, so Close cannot empty the queue before the byte is taken.
  ChoDu(lock, 1);
  uint8_t b = 0;
  nhan.Doc(std::span<uint8_t>(&b, 1), 0, 1);
  return static_cast<int8_t>(b);
}

std::vector<uint8_t> WsTransport::ReadBytes(int n) {
  // Returns at once, without waiting or raising, even when the connection is closed.
  if (n <= 0) return {};
  std::unique_lock lock(khoa);
  ChoDu(lock, n);
  std::vector<uint8_t> ra(static_cast<size_t>(n));
  nhan.Doc(ra, 0, n);
  return ra;
}

// Only gathers bytes; a missing connection shows up at Flush.
void WsTransport::Write(std::span<const uint8_t> khung, int viTri, int soByte) {
  CheckByteRange(khung.size(), viTri, soByte);
  choGui.insert(choGui.end(), khung.begin() + viTri, khung.begin() + viTri + soByte);
}

void WsTransport::Flush() {
  if (choGui.empty()) return;
  // Clears choGui on the way out even when sending raises, so a later Flush does not send the same
  // bytes again.
  struct Empty {
    std::vector<uint8_t>& v;
    ~Empty() { v.clear(); }
  } empty{choGui};
  GuiKhung(WsOpcode::Binary, choGui, khungGui);
}

bool WsTransport::LayKhoaGhi(std::unique_lock<std::mutex>& lock) {
  const auto het = std::chrono::steady_clock::now() + CHO_TOI_DA;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= het) return false;
    // std::mutex has no timed lock, so it is polled every 2 ms until the limit passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void WsTransport::Close() noexcept {
  // Set before anything is shut down, so the read error that follows is not logged as a lost
  // connection.
  daDong = true;
  mo = false;
  if (IByteStream* d = dong.load()) {
    // A sender stuck on a peer that reads nothing must not hold Close up.
    std::unique_lock lock(khoaGhi, std::defer_lock);
    // Without the lock the close frame is skipped, and the shutdown below still goes ahead.
    if (LayKhoaGhi(lock)) {
      try {
        std::vector<uint8_t> khung;
        const WsMaskKey mask = randomBytes<4>();
        EncodeWsFrame(khung, WsOpcode::Close, {}, &mask);
        d->WriteAll(khung.data(), khung.size(), Deadline::afterMs(CHO_TOI_DA_MS));
      } catch (const std::exception&) {
        // the peer may be gone already
      }
      lock.unlock();
    }
    d->Shutdown();
  }
  // Also ends a Connect that has not set dong yet, such as one still in the TLS handshake.
  sc->Shutdown();
  std::lock_guard lock(khoa);
  // Drops bytes the session has not taken, so a reader still waiting finds the queue short and mo
  // false, and raises.
  nhan.Reset();
  coDuLieu.notify_all();
  luotDoc.notify_all();
}

}  // namespace kvo
