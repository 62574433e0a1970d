/*
 * Puts buffers on both sides of a Socket: reads are served from a block that Fill replaces once it
 * is used up, and writes collect in ghi until Flush sends them in one call. Reads and flushes have
 * no deadline, so a stalled one lasts until the peer acts, the socket fails or Close shuts it
 * down.
 */
#include "net/TcpTransport.h"

#include <algorithm>
#include <cstring>

#include "net/NetConfig.h"
#include "net/NetError.h"
#include "net/ByteRange.h"

namespace kvo {

TcpTransport::TcpTransport() : sc(std::make_unique<Socket>()), doc(DOC_DEM) {}

TcpTransport::~TcpTransport() { Close(); }

void TcpTransport::Connect(const std::string& host, int cong) {
  sc->Connect(host, cong, Deadline::afterMs(NetConfig::TcpHanChoKetNoiMs()));
  // A Close that arrived during the connect has already shut the socket down, and the transport
  // then stays closed.
  mo_ = !sc->IsShutDown();
}

int TcpTransport::Available() {
  if (!mo_) return 0;
  return (docDau < docCuoi || sc->HasData()) ? 1 : 0;
}

// Overwrites the buffer from the start, so it may be called only when docDau has reached docCuoi.
bool TcpTransport::Fill() {
  docDau = 0;
  docCuoi = sc->ReadSome(doc.data(), doc.size(), Deadline::none());
  return docCuoi > 0;
}

int8_t TcpTransport::ReadSByte() {
  if (docDau == docCuoi && !Fill()) throw NetError("kết nối đã đóng");
  return static_cast<int8_t>(doc[docDau++]);
}

std::vector<uint8_t> TcpTransport::ReadBytes(int n) {
  std::vector<uint8_t> ra;
  if (n <= 0) return ra;
  // The reservation stops at 1048576 bytes, so a huge n does not claim its memory before the bytes
  // arrive.
  ra.reserve(std::min<size_t>(static_cast<size_t>(n), 1 << 20));
  while (ra.size() < static_cast<size_t>(n)) {
    if (docDau == docCuoi && !Fill()) break;  // the stream ended: return what came
    // With 5 bytes buffered and n = 12, the first pass takes 5 and the next, after a refill, at
    // most 7.
    const size_t take = std::min(docCuoi - docDau, static_cast<size_t>(n) - ra.size());
    ra.insert(ra.end(), doc.begin() + static_cast<ptrdiff_t>(docDau),
              doc.begin() + static_cast<ptrdiff_t>(docDau + take));
    docDau += take;
  }
  return ra;
}

void TcpTransport::Write(std::span<const uint8_t> khung, int viTri, int soByte) {
  // Checked before the iterator arithmetic below, which is undefined outside khung.
  CheckByteRange(khung.size(), viTri, soByte);
  ghi.insert(ghi.end(), khung.begin() + viTri, khung.begin() + viTri + soByte);
}

void TcpTransport::Flush() {
  if (ghi.empty()) return;
  try {
    sc->WriteAll(ghi.data(), ghi.size(), Deadline::none());
  } catch (...) {
    ghi.clear();  // a broken connection drops what it could not send
    throw;
  }
  ghi.clear();
}

void TcpTransport::Close() noexcept {
  mo_ = false;
  sc->Shutdown();
}

}  // namespace kvo
