/*
 * Checks the HTTP exchange that opens a WebSocket connection, from the client's side. A random
 * 16-byte value becomes the key sent in the request, and the server proves it understood by
 * returning the accept value derived from that key. WsTraLoiDu decides when enough of the answer
 * has been read, and WsKiemTraTraLoi then judges it, throwing NetError with a readable reason on
 * refusal.
 */
#include "net/WsHandshake.h"

#include <gtest/gtest.h>

#include "net/NetError.h"

namespace kvo {
namespace {

// The sample key and accept value of RFC 6455 section 1.3.
constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr const char* kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

std::string answer(const std::string& status, const std::string& accept) {
  return status + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
}

// An empty result means the answer was accepted, which lets the table put successes and failures
// in one column.
std::string failureOf(const std::string& text) {
  try {
    WsKiemTraTraLoi(text, kKey);
  } catch (const NetError& e) {
    return e.what();
  }
  return "";
}

TEST(WsHandshake, KeyAndAcceptValues) {
  std::array<uint8_t, 16> sample{};
  // Exactly 16 characters, filling the array. Its Base64 form is kKey.
  const std::string nonce = "the sample nonce";
  std::copy(nonce.begin(), nonce.end(), sample.begin());
  EXPECT_EQ(WsKhoaBatTay(sample), kKey);
  EXPECT_EQ(WsGiaTriAccept(kKey), kAccept);
}

TEST(WsHandshake, RequestCarriesPortInHostAlways) {
  EXPECT_EQ(WsYeuCauBatTay("/ws", "game.example", 443, kKey),
            "GET /ws HTTP/1.1\r\nHost: game.example:443\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

TEST(WsHandshake, AnswerIsCompleteAtBlankLineOrAtTheCut) {
  EXPECT_FALSE(WsTraLoiDu("HTTP/1.1 101 OK\r\n"));
  EXPECT_TRUE(WsTraLoiDu("HTTP/1.1 101 OK\r\n\r\n"));
  // One character below the cap still waits for more. At the cap the answer counts as complete
  // even without a blank line, which bounds what a server can make the client collect.
  EXPECT_FALSE(WsTraLoiDu(std::string(WS_TRA_LOI_TOI_DA - 1, 'x')));
  EXPECT_TRUE(WsTraLoiDu(std::string(WS_TRA_LOI_TOI_DA, 'x')));
}

TEST(WsHandshake, AnswersAreJudged) {
  // Both the status and the accept value must be right: a 200 answer fails despite a correct
  // accept value, and a 101 fails with a wrong or absent one.
  const struct {
    std::string text;
    std::string failure;
  } cases[] = {
      {answer("HTTP/1.1 101 Switching Protocols", kAccept), ""},
      {answer("HTTP/1.1 200 OK", kAccept), "máy chủ không nhận WebSocket: HTTP/1.1 200 OK"},
      {answer("HTTP/1.1 101 Switching Protocols", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="),
       "Sec-WebSocket-Accept không khớp - bên kia không phải WebSocket"},
      {"garbage without lines", "máy chủ không nhận WebSocket: garbage without lines"},
      // cut at 8192 characters: judged by the same checks
      {"HTTP/1.1 101 X\r\nX-Long: " + std::string(8100, 'a'),
       "Sec-WebSocket-Accept không khớp - bên kia không phải WebSocket"},
      {"HTTP/1.1 101 X\r\nSec-WebSocket-Accept: " + std::string(kAccept) + "\r\nX-Long: " + std::string(8100, 'a'), ""},
      // a status line without CR is capped before it reaches the message
      {std::string(9000, 'z'), "máy chủ không nhận WebSocket: " + std::string(256, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.text), c.failure) << c.text.substr(0, 60);
}

}  // namespace
}  // namespace kvo
