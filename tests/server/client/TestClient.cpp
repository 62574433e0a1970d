/*
 * Speaks the game's protocol over a real loopback socket, plain or inside WebSocket frames, with
 * TLS beneath them for Wss. Outgoing messages are scrambled and framed, wrapped for WebSocket if
 * needed, and written in full. Incoming bytes are read by pump, which unwraps them into the
 * decoder that next and waitFor take frames from. The constructor builds the layers from the
 * bottom up: connection, TLS, WebSocket handshake, then the key exchange unless the caller
 * declines it.
 */
#include "server/client/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "net/WsFrameCodec.h"
#include "net/WsHandshake.h"
#include "wire/messages/Login.h"
#include "wire/messages/Play.h"

namespace kvo::test {

namespace {

// The steady clock keeps deadlines right when the wall clock is changed.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Either pointer can still be null when the constructor throws partway. The tls_ member is
// destroyed in that case too, although ~TestClient does not run.
struct TestClient::Tls {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  ~Tls() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

myReader readerOf(const Frame& frame) { return myReader(frame.payload); }

// The command is checked first, since the decoder would otherwise read another message's bytes as
// a map.
messages::MapEntry parseMapEntry(const Frame& frame) {
  if (frame.command != cmd::toClient::MAP_ENTRY) throw std::runtime_error("not a map entry");
  return decodeFrame<messages::MapEntry>(frame, messages::LongWidth::Eight);
}

messages::MapGridAnswer parseMapGrid(const Frame& frame) {
  if (frame.command != cmd::NOT_MAP || frame.payload.empty() || frame.payload[0] != cmd::toClient::notMap::MAP_GRID)
    throw std::runtime_error("not a grid answer");
  return decodeFrame<messages::MapGridAnswer>(frame, messages::LongWidth::Eight);
}

TestClient::TestClient(Wire wire, int port, const std::string& caFile, bool keyExchange, int receiveWindow)
    : wire_(wire), decoder_(Direction::ToClient, scrambler_) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveWindow > 0) {
    // Before connecting: the segment size the peer may use, and the window, are set then.
    const int segment = 536;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveWindow, sizeof receiveWindow);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  // Also catches a failed socket call; the options set before it merely fail on a negative
  // descriptor.
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
    throw std::runtime_error("test client: cannot connect to port " + std::to_string(port));
  // Small messages leave at once instead of waiting for earlier data to be acknowledged.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (wire == Wire::Wss) {
    tls_ = std::make_unique<Tls>();
    tls_->ctx = SSL_CTX_new(TLS_client_method());
    // With both limits equal, the session is TLS 1.2 or the handshake fails.
    SSL_CTX_set_min_proto_version(tls_->ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(tls_->ctx, TLS1_2_VERSION);
    if (SSL_CTX_load_verify_locations(tls_->ctx, caFile.c_str(), nullptr) != 1)
      throw std::runtime_error("test client: cannot load " + caFile);
    // Makes SSL_connect fail on a certificate that does not lead back to caFile.
    SSL_CTX_set_verify(tls_->ctx, SSL_VERIFY_PEER, nullptr);
    tls_->ssl = SSL_new(tls_->ctx);
    SSL_set_fd(tls_->ssl, fd_);
    SSL_set_tlsext_host_name(tls_->ssl, "localhost");
    SSL_set1_host(tls_->ssl, "localhost");
    if (SSL_connect(tls_->ssl) != 1) {
      char reason[256] = "?";
      ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
      throw std::runtime_error(std::string("test client: TLS: ") + reason);
    }
  }
  // Has to precede the key request, because sendRaw already wraps that request in a WebSocket
  // frame.
  if (wire != Wire::Tcp) wsHandshake(port);
  if (!keyExchange) return;
  const uint8_t request[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
  sendRaw({request, request + 3});
  // One deadline of 5 s covers all reads. The key is set before another frame is taken from the
  // decoder, so messages that arrived in the same read are decoded with it.
  for (int64_t deadline = nowMs() + 5000;;) {
    if (auto f = decoder_.next()) {
      if (f->command != cmd::GET_KEY) throw std::runtime_error("test client: first message is not the key");
      key_ = parseKeyMessage(f->payload);
      scrambler_.setKey(chainKey(key_.key));
      break;
    }
    if (!pump(deadline)) throw std::runtime_error("test client: no key message");
  }
}

TestClient::~TestClient() {
  // The TLS session uses fd_, so it is freed before the descriptor is closed.
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void TestClient::wsHandshake(int port) {
  std::array<uint8_t, 16> nonce{};
  for (size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<uint8_t>(i * 37 + 11);
  const std::string key = WsKhoaBatTay(nonce);
  const std::string request = WsYeuCauBatTay("/", "127.0.0.1", port, key);
  writeAll(reinterpret_cast<const uint8_t*>(request.data()), request.size());
  std::string answer;
  const int64_t deadline = nowMs() + 5000;
  while (!WsTraLoiDu(answer)) {
    pollfd p{fd_, POLLIN, 0};
    if (!(tls_ && SSL_pending(tls_->ssl)) && ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, deadline - nowMs()))) <= 0)
      throw std::runtime_error("test client: no WebSocket answer");
    // Read byte by byte, so that nothing after the answer is consumed: a WebSocket frame following
    // directly stays in the socket, or in the TLS layer, for pump.
    uint8_t c;
    if (readSome(&c, 1) != 1) throw std::runtime_error("test client: closed during the WebSocket handshake");
    answer += static_cast<char>(c);
  }
  WsKiemTraTraLoi(answer, key);
}

// A single write may take only part of the data, so it repeats until all is out. MSG_NOSIGNAL
// turns a write to a closed connection into an error instead of a SIGPIPE that would end the test
// process.
void TestClient::writeAll(const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = tls_ ? SSL_write(tls_->ssl, data + done, static_cast<int>(n - done))
                           : ::send(fd_, data + done, n - done, MSG_NOSIGNAL);
    if (w <= 0) throw std::runtime_error("test client: write failed");
    done += static_cast<size_t>(w);
  }
}

void TestClient::sendRaw(const std::vector<uint8_t>& bytes) {
  if (wire_ == Wire::Tcp) {
    writeAll(bytes.data(), bytes.size());
    return;
  }
  std::vector<uint8_t> frame;
  // WebSocket requires clients to mask their frames; a constant mask keeps the bytes the same in
  // every run.
  const WsMaskKey mask{0x12, 0x34, 0x56, 0x78};
  EncodeWsFrame(frame, WsOpcode::Binary, bytes, &mask);
  writeAll(frame.data(), frame.size());
}

void TestClient::send(int8_t command, const ByteArray& payload) {
  const auto frame = encodeFrame(command, payload, scrambler_, Direction::ToServer);
  sendRaw(std::vector<uint8_t>(frame.begin(), frame.end()));
}

void TestClient::send(int8_t command, const std::function<void(myWriter&)>& body) {
  myWriter w;
  body(w);
  // When the writer yields no data, the message goes out with an empty payload.
  send(command, w.getData().value_or(ByteArray{}));
}

// Returns 0 for an orderly close and for an error alike; pump treats both as the end of the
// connection.
size_t TestClient::readSome(uint8_t* buf, size_t n) {
  if (tls_) {
    const int r = SSL_read(tls_->ssl, buf, static_cast<int>(n));
    return r > 0 ? static_cast<size_t>(r) : 0;
  }
  const ssize_t r = ::recv(fd_, buf, n, 0);
  return r > 0 ? static_cast<size_t>(r) : 0;
}

// Does at most one read. True means that bytes came in, not that a whole message is ready; false
// means the deadline passed or the connection ended, and closed_ tells which.
bool TestClient::pump(int64_t deadline) {
  if (closed_) return false;
  // Bytes that TLS has already decrypted no longer show up in poll, so waiting on the socket could
  // time out with data at hand.
  if (!(tls_ && SSL_pending(tls_->ssl))) {
    pollfd p{fd_, POLLIN, 0};
    const int64_t left = deadline - nowMs();
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  }
  uint8_t buf[65536];
  const size_t n = readSome(buf, sizeof buf);
  if (n == 0) {
    closed_ = true;
    return false;
  }
  if (wire_ == Wire::Tcp) {
    decoder_.feed(buf, n);
    return true;
  }
  wsBuffer_.insert(wsBuffer_.end(), buf, buf + n);
  size_t pos = 0;
  // Reads and WebSocket frames do not line up: after one and a half frames, the first is consumed
  // and the half stays in wsBuffer_ for the next read. Continuation frames are fed like binary
  // ones, since the decoder joins the pieces of a message itself.
  while (auto frame = DecodeWsFrame(std::span(wsBuffer_).subspan(pos), WsDecodeRules{})) {
    pos += frame->consumed;
    if (frame->header.opcode == WsOpcode::Close) closed_ = true;
    if (frame->header.opcode == WsOpcode::Binary || frame->header.opcode == WsOpcode::Continuation) {
      decoder_.feed(frame->payload.data(), frame->payload.size());
      ++wsFrames_;
    }
  }
  wsBuffer_.erase(wsBuffer_.begin(), wsBuffer_.begin() + static_cast<long>(pos));
  return true;
}

std::optional<Frame> TestClient::next(int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    // Frames already buffered are handed out first, even after the connection has closed. The
    // timeout covers the whole call, not each read.
    if (auto f = decoder_.next()) return f;
    if (!pump(deadline)) return decoder_.next();
  }
}

Frame TestClient::waitFor(int8_t command, int sub, int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    const int64_t left = deadline - nowMs();
    // Passed-over messages use up the same time budget, so a steady stream of others cannot keep
    // the wait going.
    auto f = left > 0 ? next(static_cast<int>(left)) : std::nullopt;
    if (!f)
      throw std::runtime_error("test client: no command " + std::to_string(command) +
                               (sub >= 0 ? "/" + std::to_string(sub) : std::string()) + " arrived" +
                               (closed_ ? " (connection closed)" : ""));
    // Compared unsigned: a sub-command byte of -2 matches sub 254. An empty payload matches only
    // when no sub-command is asked for.
    const bool subMatches = sub < 0 || (!f->payload.empty() && static_cast<uint8_t>(f->payload[0]) == sub);
    if (f->command == command && subMatches) return *f;
    skipped_.push_back(std::move(*f));
  }
}

// Frames that arrive meanwhile go to skipped_. Those that came in the same read as a WebSocket
// close stay in the decoder, where next still finds them.
bool TestClient::waitClosed(int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  while (!closed_) {
    if (auto f = decoder_.next()) {
      skipped_.push_back(std::move(*f));
      continue;
    }
    // pump also returns false when it has just seen the end of the connection, which is success
    // here; only a timeout gives false.
    if (!pump(deadline) && !closed_) return false;
  }
  return true;
}

// When the pong is in, every message that arrived before it has been read and can be found in
// skipped_.
void TestClient::sync() {
  sendSub(cmd::NOT_LOGIN, cmd::toServer::notLogin::PING);
  waitFor(cmd::NOT_LOGIN, cmd::toClient::notLogin::PONG);
}

void TestClient::login(const std::string& user, const std::string& pass, int type) {
  sendMessage(cmd::NOT_LOGIN, cmd::toServer::notLogin::LOGIN,
              messages::LoginRequest{user, pass, "test", static_cast<int8_t>(type)});
}

void TestClient::registerAccount(const std::string& user, const std::string& pass, const std::string& guest) {
  messages::RegisterRequest request{user, pass, std::nullopt, "a"};
  // Without a guest name the field stays unset instead of being sent as an empty name.
  if (!guest.empty()) request.guestName = guest;
  sendMessage(cmd::NOT_LOGIN, cmd::toServer::notLogin::REGISTER, request);
}

void TestClient::createCharacter(const std::string& name, int gender, int hair) {
  sendMessage(cmd::NOT_MAP, cmd::toServer::notMap::CREATE_CHAR,
              messages::CreateCharacter{name, static_cast<int8_t>(gender), static_cast<int8_t>(hair)});
}

void TestClient::requestMapGrid(int mapId) {
  // The map number travels as one byte, so 200 is stored as -56 with the same bits.
  send(cmd::NOT_MAP, ByteArray{cmd::toServer::notMap::MAP_GRID, static_cast<int8_t>(mapId)});
}

void TestClient::move(int16_t x, int16_t y) { sendMessage(cmd::toServer::CHAR_MOVE, messages::MoveRequest{0, x, y}); }

}  // namespace kvo::test
