#include "net/WsTransport.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "net/ByteRange.h"
#include "net/NetConfig.h"
#include "net/NetError.h"
#include "platform/mSystem.h"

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

WsTransport::WsTransport() : sc(std::make_unique<Socket>()) { choGui.reserve(1024); }

WsTransport::~WsTransport() {
  Close();
  if (luongDoc.joinable()) luongDoc.join();
}

void WsTransport::Connect(const std::string& host, int cong) {
  const Deadline han = Deadline::afterMs(NetConfig::TcpHanChoKetNoiMs());
  sc->Connect(host, cong, han);
  if (NetConfig::DungTls()) {
    tls = std::make_unique<TlsStream>(*sc, host, TlsOptions{NetConfig::WssBoQuaChungChi(), NetConfig::WssTepCaThem()}, han);
    dong = tls.get();
  } else {
    dong = sc.get();
  }
  BatTay(host, cong, han);
  mo = true;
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

void WsTransport::NapVao(const char* loiKhiDut) {
  vaoDau = 0;
  vaoCuoi = dong.load()->ReadSome(vao.data(), vao.size(), Deadline::none());
  if (vaoCuoi == 0) throw NetError(loiKhiDut);
}

void WsTransport::DocDay(uint8_t* ra, size_t n, const char* loiKhiDut) {
  while (n > 0) {
    if (vaoDau == vaoCuoi) {
      if (n >= vao.size()) {
        // Large remainders go straight to their place.
        const size_t got = dong.load()->ReadSome(ra, n, Deadline::none());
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

std::span<const uint8_t> WsTransport::DocThan(size_t n, std::vector<uint8_t>& than) {
  if (vaoCuoi - vaoDau >= n) {
    const std::span<const uint8_t> inBuffer(vao.data() + vaoDau, n);
    vaoDau += n;
    return inBuffer;
  }
  if (n > than.size()) than.resize(n);
  DocDay(than.data(), n, "kết nối WebSocket đứt giữa phần thân khung");
  return std::span<const uint8_t>(than.data(), n);
}

void WsTransport::VongDoc() {
  vao.resize(VAO_DEM);
  std::vector<uint8_t> than(THAN_DEM_DAU);
  std::vector<uint8_t> khungPong;
  std::string lyDo = "WebSocket đã đóng";
  try {
    while (mo) {
      uint8_t dau[14];
      DocDay(dau, 2, "kết nối WebSocket đứt");
      const size_t dauSize = WsHeaderSizeFrom(dau[1]);
      DocDay(dau + 2, dauSize - 2, "kết nối WebSocket đứt");
      const WsFrameHeader h = *DecodeWsHeader(std::span<const uint8_t>(dau, dauSize), WsDecodeRules{});
      // The length is at most KHUNG_TOI_DA here.
      const std::span<const uint8_t> payload = DocThan(static_cast<size_t>(h.length), than);
      if (h.opcode == WsOpcode::Ping) {
        GuiKhung(WsOpcode::Pong, payload, khungPong);
      } else if (h.opcode == WsOpcode::Close) {
        lyDo = "máy chủ đóng WebSocket";
        break;
      } else if (h.opcode != WsOpcode::Pong && !payload.empty()) {
        std::lock_guard lock(khoa);
        nhan.Ghi(payload, 0, static_cast<int>(payload.size()));
        coDuLieu.notify_all();
      }
    }
  } catch (const std::exception& e) {
    lyDo = e.what();
  }
  KetThucDoc(lyDo);
}

void WsTransport::KetThucDoc(const std::string& lyDo) {
  if (!daDong) mSystem::log("WebSocket: " + lyDo);
  std::lock_guard lock(khoa);
  lyDoDong = lyDo;  // before mo, so whoever sees the end also sees why
  mo = false;
  coDuLieu.notify_all();
}

std::string WsTransport::LyDoDong() const {
  std::lock_guard lock(khoa);
  return lyDoDong;
}

void WsTransport::GuiKhung(uint8_t maOp, std::span<const uint8_t> than, std::vector<uint8_t>& khung) {
  IByteStream* d = dong.load();
  if (!d) throw NetError("WebSocket chưa kết nối");
  const WsMaskKey mask = randomBytes<4>();
  khung.clear();
  EncodeWsFrame(khung, maOp, than, &mask);
  std::lock_guard lock(khoaGhi);
  d->WriteAll(khung.data(), khung.size(), Deadline::none());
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
    if (!mo) throw NetError("WebSocket đã đóng");
    coDuLieu.wait_for(lock, CHO_TOI_DA);
  }
}

int8_t WsTransport::ReadSByte() {
  std::unique_lock lock(khoa);
  ChoDu(lock, 1);
  uint8_t b = 0;
  nhan.Doc(std::span<uint8_t>(&b, 1), 0, 1);
  return static_cast<int8_t>(b);
}

std::vector<uint8_t> WsTransport::ReadBytes(int n) {
  if (n <= 0) return {};
  std::unique_lock lock(khoa);
  ChoDu(lock, n);
  std::vector<uint8_t> ra(static_cast<size_t>(n));
  nhan.Doc(ra, 0, n);
  return ra;
}

void WsTransport::Write(std::span<const uint8_t> khung, int viTri, int soByte) {
  CheckByteRange(khung.size(), viTri, soByte);
  choGui.insert(choGui.end(), khung.begin() + viTri, khung.begin() + viTri + soByte);
}

void WsTransport::Flush() {
  if (choGui.empty()) return;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void WsTransport::Close() noexcept {
  daDong = true;
  mo = false;
  if (IByteStream* d = dong.load()) {
    // A sender stuck on a peer that reads nothing must not hold Close up.
    std::unique_lock lock(khoaGhi, std::defer_lock);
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
  sc->Shutdown();
  std::lock_guard lock(khoa);
  nhan.Reset();
  coDuLieu.notify_all();
}

}  // namespace kvo
