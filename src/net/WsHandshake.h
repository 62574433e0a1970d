#pragma once
// The client side of the WebSocket opening handshake as pure functions over text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvo {

// The RFC 6455 handshake GUID.
constexpr std::string_view GUID_WS = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// The server's answer is read up to its blank line or this many characters.
constexpr size_t WS_TRA_LOI_TOI_DA = 8192;

// Base64 of the 16 random bytes: the Sec-WebSocket-Key.
std::string WsKhoaBatTay(const std::array<uint8_t, 16>& ngauNhien);

// The upgrade request; Host always carries the port.
std::string WsYeuCauBatTay(std::string_view duongDan, std::string_view host, int cong, std::string_view khoa);

// Base64 of SHA-1 of key + GUID_WS: the Sec-WebSocket-Accept the server must send.
std::string WsGiaTriAccept(std::string_view khoa);

// The answer read so far is complete: it ends with CR LF CR LF or reached the cut.
bool WsTraLoiDu(std::string_view traLoi);

// Judges a complete answer; raises NetError with the text for the player when it is not
// a WebSocket upgrade for this key.
void WsKiemTraTraLoi(std::string_view traLoi, std::string_view khoa);

}  // namespace kvo
