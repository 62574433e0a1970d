// Loopback round trips of game-sized messages through WsTransport against TcpTransport,
// and frame encoding (mask included) against a plain memcpy of the same bytes. On a shared
// machine compare medians of --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "net/NetConfig.h"
#include "net/TcpTransport.h"
#include "net/WsFrameCodec.h"
#include "net/WsHandshake.h"
#include "net/WsTransport.h"

namespace kvo {
namespace {

// send may take only part of the data, so the loop moves on by what was accepted: if 60 of 100
// bytes go out, the next call offers the other 40. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// One-connection loopback server; serve runs on its own thread with the accepted socket.
class EchoServer {
 public:
  // The socket is bound and listening before the thread starts, so a client can connect as soon as
  // the constructor returns, even if accept has not been reached yet.
  explicit EchoServer(std::function<void(int)> serve) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listen_, 1);
    socklen_t len = sizeof addr;
    // sin_port was left at 0, which lets the kernel pick a free port; this reads the choice back,
    // in network byte order.
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, serve = std::move(serve)] {
      const int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      const int one = 1;
      // Without this, small echoes could be held back to be merged with later ones, and the round
      // trip would measure that delay.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      serve(fd);
      close(fd);
    });
  }
  // The shutdown wakes an accept that is still waiting, so join can return when no client ever
  // came. It does not touch an accepted connection: there the thread ends only when serve returns,
  // so the client must have closed its side first.
  ~EchoServer() {
    shutdown(listen_, SHUT_RDWR);
    thread_.join();
    close(listen_);
  }
  int port() const { return port_; }

 private:
  int listen_;
  int port_;
  std::thread thread_;
};

// Sends back each chunk as it arrives, without regard to message borders, until the client closes
// or an error occurs.
void echoRaw(int fd) {
  uint8_t buf[65536];
  for (ssize_t r; (r = recv(fd, buf, sizeof buf, 0)) > 0;) {
    if (!sendAll(fd, buf, static_cast<size_t>(r))) return;
  }
}

// Server side of the WebSocket: masked frames in, the same payload out unmasked.
void echoWs(int fd) {
  std::string request;
  // Read one byte at a time so that nothing after the blank line is taken: the first frame bytes
  // stay in the socket for the loop below.
  for (char c; request.find("\r\n\r\n") == std::string::npos;) {
    if (recv(fd, &c, 1, 0) != 1) return;
    request.push_back(c);
  }
  // 19 is the length of "Sec-WebSocket-Key: ", so the position is that of the value itself.
  const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
  const std::string key = request.substr(at, request.find("\r\n", at) - at);
  const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " + WsGiaTriAccept(key) + "\r\n\r\n";
  sendAll(fd, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  std::vector<uint8_t> in, out;
  uint8_t buf[65536];
  for (ssize_t r; (r = recv(fd, buf, sizeof buf, 0)) > 0;) {
    // A read can end in the middle of a frame, so bytes gather here until a frame is complete.
    // With two 70-byte frames and 10 bytes of a third, used reaches 140 and the 10 bytes wait for
    // the next read.
    in.insert(in.end(), buf, buf + r);
    size_t used = 0;
    while (auto frame = DecodeWsFrame(std::span(in).subspan(used), {.mask = WsMask::Required})) {
      used += frame->consumed;
      if (frame->header.opcode == WsOpcode::Close) return;
      out.clear();
      EncodeWsFrame(out, WsOpcode::Binary, frame->payload, nullptr);
      if (!sendAll(fd, out.data(), out.size())) return;
    }
    in.erase(in.begin(), in.begin() + static_cast<long>(used));
  }
}

// One message is in flight at a time: the next write waits for the full echo. The byte count
// covers one direction only, so a 1024-byte message counts as 1024 although it travels twice. The
// final Close ends the server's receive loop, which EchoServer's destructor waits for.
void roundTrips(benchmark::State& state, INetTransport& t) {
  const std::vector<uint8_t> message(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    t.Write(message, 0, static_cast<int>(message.size()));
    t.Flush();
    benchmark::DoNotOptimize(t.ReadBytes(static_cast<int>(message.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  t.Close();
}

void BM_TcpTransportRoundTrip(benchmark::State& state) {
  EchoServer server(echoRaw);
  TcpTransport t;
  t.Connect("127.0.0.1", server.port());
  roundTrips(state, t);
}

void BM_WsTransportRoundTrip(benchmark::State& state) {
  EchoServer server(echoWs);
  WsTransport t;
  t.Connect("127.0.0.1", server.port());
  roundTrips(state, t);
}

void BM_MemcpyBaseline(benchmark::State& state) {
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  // 14 is the largest WebSocket header: 2 fixed bytes, 8 of extended length and 4 of mask key.
  std::vector<uint8_t> out(payload.size() + 14);
  // Same destination offset as the payload inside a frame, so alignment effects match.
  const size_t at = WsHeaderSize(payload.size(), true);
  for (auto _ : state) {
    std::memcpy(out.data() + at, payload.data(), payload.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EncodeMaskedFrame(benchmark::State& state) {
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  const WsMaskKey key{1, 2, 3, 4};
  std::vector<uint8_t> out;
  // Room for payload and largest header at once; clear keeps the capacity, so the timed loop does
  // not measure reallocation.
  out.reserve(payload.size() + 14);
  for (auto _ : state) {
    out.clear();
    EncodeWsFrame(out, WsOpcode::Binary, payload, &key);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Wall-clock time, because the echo runs on another thread and the waiting in between uses no CPU
// time of this one.
BENCHMARK(BM_TcpTransportRoundTrip)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_WsTransportRoundTrip)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_MemcpyBaseline)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_EncodeMaskedFrame)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);

}  // namespace
}  // namespace kvo
