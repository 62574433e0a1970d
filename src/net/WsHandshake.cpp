/*
 * Builds and checks the text of the upgrade exchange and leaves the sending and reading to the
 * caller. The key made first goes into the request and must be kept, because the answer is judged
 * against the accept value computed from that same key. The answer should be checked only once
 * WsTraLoiDu reports it complete.
 */
#include "net/WsHandshake.h"

#include <openssl/evp.h>

#include <algorithm>

#include "net/NetError.h"

namespace kvo {

namespace {

// Also the cut when the answer has no CR: find then gives npos and min picks this value.
constexpr size_t DONG_TRANG_THAI_TOI_DA = 256;

std::string base64(const unsigned char* data, size_t n) {
  // Four characters for every three bytes begun: 16 bytes give 24, a 20-byte SHA-1 gives 28.
  // EVP_EncodeBlock also writes a final NUL, which lands on the string's own terminator.
  std::string out(4 * ((n + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
  out.resize(static_cast<size_t>(written));
  return out;
}

}  // namespace

std::string WsKhoaBatTay(const std::array<uint8_t, 16>& ngauNhien) {
  return base64(ngauNhien.data(), ngauNhien.size());
}

std::string WsYeuCauBatTay(std::string_view duongDan, std::string_view host, int cong, std::string_view khoa) {
  std::string r;
  r.reserve(160 + duongDan.size() + host.size());
  r += "GET ";
  r += duongDan;
  r += " HTTP/1.1\r\nHost: ";
  r += host;
  r += ":";
  r += std::to_string(cong);
  r += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ";
  r += khoa;
  r += "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  return r;
}

// The key is hashed as its base64 text, not as the 16 bytes behind it.
std::string WsGiaTriAccept(std::string_view khoa) {
  std::string text(khoa);
  text += GUID_WS;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr) != 1) {
    throw NetError("không tính được SHA-1");
  }
  return base64(digest, size);
}

bool WsTraLoiDu(std::string_view traLoi) {
  return traLoi.size() >= WS_TRA_LOI_TOI_DA || traLoi.ends_with("\r\n\r\n");
}

void WsKiemTraTraLoi(std::string_view traLoi, std::string_view khoa) {
  if (traLoi.find(" 101") == std::string_view::npos) {
    // The status line, capped: it is the peer's text and goes to the log.
    const std::string_view dongTrangThai = traLoi.substr(0, std::min(traLoi.find('\r'), DONG_TRANG_THAI_TOI_DA));
    throw NetError("máy chủ không nhận WebSocket: " + std::string(dongTrangThai));
  }
  if (traLoi.find(WsGiaTriAccept(khoa)) == std::string_view::npos) {
    throw NetError("Sec-WebSocket-Accept không khớp - bên kia không phải WebSocket");
  }
}

}  // namespace kvo
