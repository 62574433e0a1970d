#pragma once
// The server side of the WebSocket opening handshake, as pure functions over text.
#include <cstddef>
#include <string>
#include <string_view>

namespace kvo::server {

// Longest upgrade request accepted, in bytes.
inline constexpr size_t WS_REQUEST_MAX = 8192;

// True once the request read so far ends its header block (CR LF CR LF).
bool wsRequestComplete(std::string_view received);

struct WsUpgrade {
  bool accepted = false;
  std::string response;  // the 101 answer, or an HTTP error answer
  std::string error;     // why it was refused, for the log
};

// Judges a complete request for the endpoint's path.
WsUpgrade answerWsUpgrade(std::string_view request, std::string_view path);

}  // namespace kvo::server
