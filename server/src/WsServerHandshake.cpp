/*
 * Decides whether an HTTP request may become a WebSocket connection and writes the answer to it.
 * The caller gathers bytes until wsRequestComplete is true, then passes them to answerWsUpgrade,
 * which checks the request line, collects the four headers it needs and tests them in turn. The
 * first failed check ends the work through refuse, which pairs an HTTP error answer with a reason
 * for the log. No state is kept between calls.
 */
#include "WsServerHandshake.h"

#include <algorithm>
#include <cctype>

#include "net/WsHandshake.h"

namespace kvo::server {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns a view into the same text, so that text must outlive the result.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// accepted keeps its default of false. The error text stays out of the response, which has no body
// and ends with the blank line.
WsUpgrade refuse(int status, std::string_view reason, std::string error) {
  WsUpgrade out;
  out.response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                 "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  out.error = std::move(error);
  return out;
}

// True when a comma-separated header value lists token (case-insensitive).
bool listsToken(std::string_view value, std::string_view token) {
  // Only value is lowered, so token must be given in lower case. For "keep-alive, Upgrade" and
  // "upgrade", the pieces are "keep-alive" and " upgrade"; the second matches once trimmed.
  const std::string v = lower(value);
  size_t pos = 0;
  while (pos <= v.size()) {
    // Without a further comma the piece runs to the end of the text; pos then becomes size + 1 and
    // the loop stops.
    const size_t end = std::min(v.find(',', pos), v.size());
    if (trim(std::string_view(v).substr(pos, end - pos)) == token) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

bool wsRequestComplete(std::string_view received) { return received.find("\r\n\r\n") != std::string_view::npos; }

WsUpgrade answerWsUpgrade(std::string_view request, std::string_view path) {
  const size_t lineEnd = request.find("\r\n");
  if (lineEnd == std::string_view::npos) return refuse(400, "Bad Request", "no request line");
  const std::string_view line = request.substr(0, lineEnd);
  // The target lies between the first and the last space: in "GET /ws HTTP/1.1" these are at 3 and
  // 7, leaving "/ws". Equal positions mean there is no third part.
  const size_t s1 = line.find(' '), s2 = line.rfind(' ');
  if (s1 == std::string_view::npos || s2 == s1) return refuse(400, "Bad Request", "malformed request line");
  if (line.substr(0, s1) != "GET") return refuse(405, "Method Not Allowed", "method is not GET");
  if (line.substr(s2 + 1) != "HTTP/1.1") return refuse(400, "Bad Request", "not HTTP/1.1");
  std::string_view target = line.substr(s1 + 1, s2 - s1 - 1);
  // The query does not count towards the path: "/ws?a=1" is compared as "/ws".
  target = target.substr(0, target.find('?'));
  if (target != path) return refuse(404, "Not Found", "path " + std::string(target) + " is not the game endpoint");

  std::string upgrade, connection, key, version;
  size_t pos = lineEnd + 2;
  while (pos < request.size()) {
    const size_t end = request.find("\r\n", pos);
    // A line of length zero is the blank line that closes the headers; whatever follows it is not
    // read.
    if (end == std::string_view::npos || end == pos) break;
    const std::string_view header = request.substr(pos, end - pos);
    pos = end + 2;
    const size_t colon = header.find(':');
    if (colon == std::string_view::npos) return refuse(400, "Bad Request", "malformed header");
    const std::string name = lower(trim(header.substr(0, colon)));
    const std::string_view value = trim(header.substr(colon + 1));
    if (name == "upgrade") upgrade = value;
    else if (name == "connection") connection = value;
    else if (name == "sec-websocket-key") key = value;
    else if (name == "sec-websocket-version") version = value;
  }
  if (!listsToken(upgrade, "websocket") || !listsToken(connection, "upgrade"))
    return refuse(400, "Bad Request", "not a WebSocket upgrade");
  if (version != "13") {
    WsUpgrade out = refuse(426, "Upgrade Required", "WebSocket version " + version);
    // The response ends with the CR LF of the blank line. Inserting two characters before the end
    // puts this header inside the block, telling the client which version to use.
    out.response.insert(out.response.size() - 2, "Sec-WebSocket-Version: 13\r\n");
    return out;
  }
  // The key is 16 bytes in base64, which makes 24 characters with padding.
  if (key.size() != 24) return refuse(400, "Bad Request", "bad Sec-WebSocket-Key");
  WsUpgrade out;
  out.accepted = true;
  out.response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                 WsGiaTriAccept(key) + "\r\n\r\n";
  return out;
}

}  // namespace kvo::server
