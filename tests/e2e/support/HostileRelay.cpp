/*
 * Sits between the client and the local server, serving one connection at a time, and can add
 * frames of its own to what the client receives. Client bytes go up unchanged, while server frames
 * are decoded and encoded again with the relay's own outgoing scrambler, so that added frames keep
 * the stream in step. Relayed and flood frames both go out through writeFrame, whose mutex also
 * guards the client descriptor and that scrambler. Separate threads handle the upstream direction
 * and the flood; the accepting thread itself carries the downstream one.
 */
#include "e2e/support/HostileRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "wire/FrameDecoder.h"

namespace kvo::test {
namespace {

using Clock = std::chrono::steady_clock;

// A frame half written when its deadline passes is finished within this much more time;
// after that the client is cut off (its stream could not go on anyway).
constexpr auto FINISH_FRAME = std::chrono::seconds(10);

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int connectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Milliseconds until t, held between 0 and 100 so that a waiting caller looks at its stop flag
// often: 5 s left gives 100, 30 ms gives 30, a time already past gives 0.
int msUntil(Clock::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 100));
}

// Writes everything (blocking); false when the peer is gone.
bool writeAll(int fd, const uint8_t* data, size_t n, const std::atomic<bool>& stop) {
  while (n > 0) {
    if (stop) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    // MSG_DONTWAIT keeps a large send from blocking beyond the reach of the stop check; whatever
    // did not fit goes in a later round.
    const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

HostileRelay::HostileRelay(int serverPort) : serverPort_(serverPort) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0 || ::pipe(wakeFd_) != 0) throw std::runtime_error("relay: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("relay: cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { acceptLoop(); });
}

HostileRelay::~HostileRelay() {
  // The wake byte is never read, so the pipe stays readable and this single byte wakes every poll
  // that watches it, in whichever thread.
  stop_ = true;
  const char b = 0;
  (void)!::write(wakeFd_[1], &b, 1);
  if (flood_.joinable()) flood_.join();
  {
    std::lock_guard lock(writeMutex_);
    // Only shut down here, not closed: relay still owns the descriptor and closes it once its
    // threads are done.
    if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
  }
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_[0]);
  ::close(wakeFd_[1]);
}

void HostileRelay::acceptLoop() {
  while (!stop_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || stop_ || !(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    // Returns only when this connection is over; until then further clients wait in the listen
    // backlog.
    if (fd >= 0) relay(fd);
  }
}

void HostileRelay::relay(int clientFd) {
  const int serverFd = connectLoopback(serverPort_);
  if (serverFd < 0) {
    ::close(clientFd);
    return;
  }
  const int one = 1;
  ::setsockopt(clientFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  {
    std::lock_guard lock(writeMutex_);
    clientFd_ = clientFd;
    // Each connection starts without a key, so the state left by the previous one must go before
    // any frame is written.
    scrOut_.clear();
  }
  keyed_ = false;
  // The thread refers to locals of this call, so it must be joined before returning. Shutting down
  // both sockets first ends a wait in it when the server side finished first.
  std::thread up([&] { clientToServer(clientFd, serverFd); });
  serverToClient(serverFd, clientFd);
  ::shutdown(clientFd, SHUT_RDWR);
  ::shutdown(serverFd, SHUT_RDWR);
  up.join();
  keyed_ = false;
  {
    // Clearing and closing under the lock keeps a flood thread from writing to a descriptor that
    // is closed or already reused for something else.
    std::lock_guard lock(writeMutex_);
    clientFd_ = -1;
    ::close(clientFd);
  }
  ::close(serverFd);
}

void HostileRelay::clientToServer(int clientFd, int serverFd) {
  std::vector<uint8_t> buffer(64 * 1024);
  while (!stop_) {
    pollfd fds[2] = {{clientFd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    // While held, the client's socket is not read, so its data backs up in the kernel buffers. The
    // poll on the pipe only serves as a 20 ms pause that a stop can cut short.
    if (holdUpstream_) {
      ::poll(&fds[1], 1, 20);
      continue;
    }
    if (::poll(fds, 2, 100) <= 0 || stop_) continue;
    const ssize_t n = ::recv(clientFd, buffer.data(), buffer.size(), 0);
    if (n <= 0 || !writeAll(serverFd, buffer.data(), static_cast<size_t>(n), stop_)) break;
  }
  ::shutdown(serverFd, SHUT_RDWR);
}

void HostileRelay::serverToClient(int serverFd, int clientFd) {
  // Separate from scrOut_ although both get the same key: added frames advance only the outgoing
  // stream, so the two positions drift apart.
  Scrambler scrIn;
  FrameDecoder decoder(Direction::ToClient, scrIn);
  std::vector<uint8_t> buffer(64 * 1024);
  const auto never = Clock::time_point::max();
  while (!stop_) {
    pollfd fds[2] = {{serverFd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || stop_) continue;
    const ssize_t n = ::recv(serverFd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    try {
      decoder.feed(buffer.data(), static_cast<size_t>(n));
      // One read may hold part of a frame or several, so everything complete is taken out before
      // reading again.
      while (auto frame = decoder.next()) {
        // Decided before writing, since the key message itself must go out under the unkeyed
        // scrambler; only the frames after it use the key.
        const bool keyMessage = frame->command == cmd::GET_KEY && !scrIn.hasKey();
        if (!writeFrame(*frame, never)) return;
        if (!keyMessage) continue;
        const std::vector<int8_t> key = chainKey(parseKeyMessage(frame->payload).key);
        scrIn.setKey(key);
        {
          std::lock_guard lock(writeMutex_);
          scrOut_.setKey(key);
        }
        // Set last, once both directions have their key.
        keyed_ = true;
      }
    } catch (const std::exception&) {
      break;
    }
  }
  (void)clientFd;
}

// Sends one whole frame, holding the lock throughout so that relayed and flood frames cannot mix
// their bytes. The deadline only counts until the first byte is out; a frame begun is finished or
// the connection is shut down.
bool HostileRelay::writeFrame(const Frame& frame, Clock::time_point deadline) {
  std::lock_guard lock(writeMutex_);
  if (clientFd_ < 0) return false;
  // Encoding moves the scrambler on, so its position is kept in case the frame is given up before
  // any byte leaves.
  const int savedCurW = scrOut_.curW;
  const std::vector<int8_t> bytes = encodeFrame(frame.command, frame.payload, scrOut_, Direction::ToClient);
  size_t at = 0;
  auto cutOff = Clock::time_point::max();
  while (at < bytes.size()) {
    if (stop_) return false;
    const auto now = Clock::now();
    if (at == 0 && now >= deadline) {
      scrOut_.curW = savedCurW;  // nothing went out: the stream is still in step
      return false;
    }
    // Set once, after a first partial send. If 30000 of 70000 bytes went out, the rest has ten
    // seconds from then, even when the deadline passes meanwhile.
    if (at > 0 && cutOff == Clock::time_point::max()) cutOff = now + FINISH_FRAME;
    if (now >= cutOff) {
      ::shutdown(clientFd_, SHUT_RDWR);
      return false;
    }
    pollfd p{clientFd_, POLLOUT, 0};
    if (::poll(&p, 1, at == 0 ? msUntil(deadline) : 100) <= 0) continue;
    const ssize_t w = ::send(clientFd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (w <= 0) return false;
    at += static_cast<size_t>(w);
  }
  return true;
}

// Waits for an earlier flood to end before starting, so only one runs at a time. The source is
// called on the flood thread, with the frame's index.
void HostileRelay::startFlood(FrameSource next, size_t maxFrames, std::chrono::milliseconds maxTime) {
  if (flood_.joinable()) flood_.join();
  floodResult_ = {};
  // Set before the thread starts, so a caller asking right after this call does not take the flood
  // for finished.
  flooding_ = true;
  flood_ = std::thread([this, next = std::move(next), maxFrames, maxTime] {
    const auto deadline = Clock::now() + maxTime;
    for (size_t i = 0; i < maxFrames; ++i) {
      if (Clock::now() >= deadline) {
        floodResult_.timedOut = true;
        break;
      }
      std::optional<Frame> frame = next(i);
      // An empty result is the source's normal end and sets neither flag.
      if (!frame) break;
      if (!writeFrame(*frame, deadline)) {
        std::lock_guard lock(writeMutex_);
        floodResult_.clientGone = clientFd_ < 0;
        floodResult_.timedOut = !floodResult_.clientGone;
        break;
      }
      ++floodResult_.frames;
      // Counts payload bytes only, without what the framing adds.
      floodResult_.bytes += frame->payload.size();
    }
    flooding_ = false;
  });
}

// The join comes before the read, so the result is complete; calling it again returns the same
// result.
HostileRelay::Flood HostileRelay::finishFlood() {
  if (flood_.joinable()) flood_.join();
  return floodResult_;
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  // The second field is the resident set in pages: 2500 pages of 4096 bytes give 10240000. If the
  // file cannot be read, the result is 0.
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

uintmax_t directoryBytes(const std::filesystem::path& dir) {
  uintmax_t total = 0;
  std::error_code ec;
  // The error_code forms keep the walk from throwing: a missing directory gives 0, an error on the
  // way ends the walk with the sum so far, and a file whose size cannot be read is left out.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const uintmax_t size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}

}  // namespace kvo::test
