/*
 * Plays the server end of a loopback TCP connection byte by byte, so a script decides exactly what
 * a WebSocket client receives. The constructor binds and listens before it starts a thread; that
 * thread accepts one client, runs the script on it and closes it. For the handshake, the text from
 * ReadRequest goes through Accept101 into Send, after which ReadFrame and ServerFrame handle
 * frames. The byte reads report a timeout or a lost client as a short or empty result.
 */
#include "net/support/RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "net/WsFrameCodec.h"
#include "net/WsHandshake.h"

namespace kvo::test {

namespace {

// A hang-up or socket error also makes poll return a positive count, so true can mean that the
// next recv returns 0 or fails.
bool waitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

std::string RawConn::ReadRequest(int timeoutMs) {
  std::string text;
  while (text.find("\r\n\r\n") == std::string::npos) {
    if (!waitReadable(fd_, timeoutMs)) return "";
    // One byte at a time, so that frame bytes sent right behind the blank line stay in the socket
    // for Read. The timeout applies to each byte, not to the whole request.
    char c;
    if (recv(fd_, &c, 1, 0) != 1) return "";
    text.push_back(c);
  }
  return text;
}

std::string RawConn::KeyOf(const std::string& request) {
  const std::string name = "Sec-WebSocket-Key: ";
  const size_t at = request.find(name);
  if (at == std::string::npos) return "";
  const size_t from = at + name.size();
  return request.substr(from, request.find("\r\n", from) - from);
}

std::string RawConn::Accept101(const std::string& request) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: " + WsGiaTriAccept(KeyOf(request)) + "\r\n\r\n";
}

void RawConn::Send(const std::string& bytes) {
  Send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void RawConn::Send(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end
    // the test process.
    const ssize_t w = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (w <= 0) return;  // the client went away; the test judges the client side
    done += static_cast<size_t>(w);
  }
}

std::vector<uint8_t> RawConn::Read(size_t n, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<uint8_t> out(n);
  size_t got = 0;
  while (got < n) {
    // One deadline covers all chunks: each wait gets only the time still left.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !waitReadable(fd_, static_cast<int>(left))) break;
    const ssize_t r = recv(fd_, out.data() + got, n - got, 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return out;
}

std::vector<uint8_t> RawConn::ReadAvailable(int timeoutMs) {
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  // The timeout starts again after each chunk, so reading ends after a silence of that length.
  while (waitReadable(fd_, timeoutMs)) {
    const ssize_t r = recv(fd_, buf, sizeof buf, 0);
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  return out;
}

RawConn::Frame RawConn::ReadFrame(int timeoutMs) {
  Frame f;
  std::vector<uint8_t> two = Read(2, timeoutMs);
  if (two.size() < 2) return f;
  f.header = two;
  // The second byte tells how long the header is. A short masked frame has 2 + 4 bytes, so 4 more
  // are read. Each of the three reads has its own timeout.
  const size_t size = WsHeaderSizeFrom(two[1]);
  const std::vector<uint8_t> rest = Read(size - 2, timeoutMs);
  f.header.insert(f.header.end(), rest.begin(), rest.end());
  const auto h = DecodeWsHeader(f.header, WsDecodeRules{.mask = WsMask::Required, .strict = true});
  f.b0 = two[0];
  f.b1 = two[1];
  f.opcode = h->opcode;
  f.payload = Read(static_cast<size_t>(h->length), timeoutMs);
  ApplyWsMask(f.payload, h->maskKey);
  return f;
}

bool RawConn::WaitClientEof(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Data still arriving is read and dropped, since the end of the stream only shows once
  // everything before it is consumed.
  uint8_t buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !waitReadable(fd_, static_cast<int>(left))) return false;
    const ssize_t r = recv(fd_, buf, sizeof buf, 0);
    if (r <= 0) return true;
  }
}

void RawConn::CloseNow() {
  if (fd_ >= 0) close(fd_);
  // Makes a second call do nothing, so a script may close early although the thread closes again
  // after it.
  fd_ = -1;
}

std::vector<uint8_t> ServerFrame(uint8_t b0, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  EncodeWsFrame(out, b0 & 0x0F, payload, nullptr);
  // The encoder gets only the low four bits; the whole byte is put back here. With 0xC1 it encodes
  // opcode 1, then the flag bits 0xC0 return.
  out[0] = b0;
  return out;
}

RawPeer::RawPeer(Script script) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 4) != 0) {
    throw std::runtime_error("RawPeer: cannot listen");
  }
  // The port was left at 0, so the kernel chose one; this reads it back.
  socklen_t len = sizeof addr;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this, script = std::move(script)] {
    if (!waitReadable(listen_, 5000)) return;
    const int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    RawConn conn(fd);
    script(conn);
    conn.CloseNow();
  });
}

RawPeer::~RawPeer() {
  // Wakes a thread still waiting for a client. The descriptor is closed only after the join, so
  // its number cannot be reused while the thread holds it.
  shutdown(listen_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listen_);
}

}  // namespace kvo::test
