/*
 * Runs a small server on a background thread. The constructor is already listening when it starts
 * the thread, so a test can connect as soon as it returns. The thread accepts a connection, resets
 * the per-connection state and passes received bytes through a frame decoder to onFrame, which
 * answers, counts or queues each frame. Test threads wait on changed_ for the results. mutex_
 * guards what was received, while writeMutex_ guards the client descriptor and the scrambling of
 * outgoing frames.
 */
#include "protocol/support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "wire/FrameDecoder.h"

namespace kvo::test {

// options_ is declared before keyInUse_, so the key has already been moved in when chainKey reads
// it.
LoopbackPeer::LoopbackPeer(Options options)
    : options_(std::move(options)), keyInUse_(chainKey(options_.key)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0 || ::pipe(wakeFd_) != 0) throw std::runtime_error("peer: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // sin_port is still 0 here, so the system picks a free port, and getsockname writes the chosen
  // one back into addr.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 8) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("peer: cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
  // The flag must be set before the byte is written, because the woken thread looks at it. The
  // byte is never read, so the pipe stays readable for whichever poll comes next. The descriptors
  // are closed after the join, when the thread can no longer use them.
  stop_ = true;
  const char b = 0;
  (void)!::write(wakeFd_[1], &b, 1);
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_[0]);
  ::close(wakeFd_[1]);
}

void LoopbackPeer::run() {
  while (!stop_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || stop_) continue;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    serve(fd);
  }
}

void LoopbackPeer::serve(int fd) {
  {
    // scoped_lock takes both mutexes without risk of deadlock; both are needed because the reset
    // covers the receiving and the writing state.
    std::scoped_lock lock(mutex_, writeMutex_);
    clientFd_ = fd;
    clientOpen_ = true;
    frames_.clear();
    raw_.clear();
    scrambler_.clear();
    keyed_ = false;
    pings_ = 0;
  }
  ++accepted_;
  changed_.notify_all();
  Scrambler& readSide = scrambler_;  // curR is touched by this thread only
  FrameDecoder decoder(Direction::ToServer, readSide);
  std::vector<uint8_t> buffer(64 * 1024);
  while (!stop_) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || stop_) continue;
    // A hang-up or an error goes on to recv as well, whose result of 0 or less then ends the loop.
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    {
      std::lock_guard lock(mutex_);
      raw_.insert(raw_.end(), buffer.begin(), buffer.begin() + n);
    }
    // The decoder throws on bytes it cannot accept, and that ends this connection only: run goes
    // back to accepting. The bytes are in raw_ by then, so rawReceived still shows them.
    try {
      decoder.feed(buffer.data(), static_cast<size_t>(n));
      while (auto frame = decoder.next()) onFrame(*frame);
    } catch (const std::exception&) {
      break;
    }
  }
  {
    // Closing under writeMutex_ keeps a concurrent send from writing to a descriptor number the
    // system has given to something else; afterwards it finds -1 and writes nothing.
    std::scoped_lock lock(mutex_, writeMutex_);
    ::close(fd);
    clientFd_ = -1;
    clientOpen_ = false;
  }
  changed_.notify_all();
}

void LoopbackPeer::onFrame(const Frame& frame) {
  // Once keyed, a further key request skips this branch and is handled like an ordinary frame.
  if (frame.command == cmd::GET_KEY && !keyed_) {
    if (!options_.answerKey) return;
    KeyMessage message{options_.key, options_.IP2, options_.PORT2, options_.isConnect2, true};
    std::lock_guard lock(writeMutex_);
    // The key message is encoded before setKey, so it goes out with the scrambler as serve cleared
    // it. It carries options_.key, while the scrambler gets the chained form. Holding the lock
    // across both steps keeps other frames from slipping in between.
    writeBytes(encodeFrame(cmd::GET_KEY, encodeKeyMessage(message), scrambler_,
                           Direction::ToClient));
    scrambler_.setKey(keyInUse_);
    keyed_ = true;
    changed_.notify_all();
    return;
  }
  if (frame.command == -29 && frame.payload == std::vector<int8_t>{9}) {
    ++pings_;
    if (options_.autoPong) send(-29, frame.payload);
    return;
  }
  // The echo is written before the frame is queued, so by the time receive returns the frame, its
  // echo has been attempted.
  if (options_.echo) send(frame.command, frame.payload);
  {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
  }
  changed_.notify_all();
}

// The caller must hold writeMutex_. A send may take only part of the data: if 6 of 10 bytes go
// out, the next round starts at offset 6 with 4 left. A failure drops the rest without a report,
// and MSG_NOSIGNAL makes a vanished client an error rather than a SIGPIPE.
void LoopbackPeer::writeBytes(const std::vector<int8_t>& bytes) {
  size_t at = 0;
  while (clientFd_ >= 0 && at < bytes.size()) {
    const ssize_t n = ::send(clientFd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

bool LoopbackPeer::waitKeyed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return keyed_.load(); });
}

bool LoopbackPeer::waitAccepted(int n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return accepted_ >= n; });
}

std::optional<Frame> LoopbackPeer::receive(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [&] { return !frames_.empty(); })) return std::nullopt;
  Frame frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

std::vector<int8_t> LoopbackPeer::rawReceived() {
  std::lock_guard lock(mutex_);
  return raw_;
}

void LoopbackPeer::send(int8_t command, const std::vector<int8_t>& payload) {
  std::lock_guard lock(writeMutex_);
  writeBytes(encodeFrame(command, payload, scrambler_, Direction::ToClient));
}

void LoopbackPeer::sendBurst(const std::vector<Frame>& frames) {
  std::lock_guard lock(writeMutex_);
  std::vector<int8_t> wire;
  for (const Frame& f : frames) {
    const auto bytes = encodeFrame(f.command, f.payload, scrambler_, Direction::ToClient);
    wire.insert(wire.end(), bytes.begin(), bytes.end());
  }
  writeBytes(wire);
}

void LoopbackPeer::sendRaw(const std::vector<int8_t>& bytes) {
  std::lock_guard lock(writeMutex_);
  writeBytes(bytes);
}

void LoopbackPeer::closeClient() {
  std::lock_guard lock(writeMutex_);
  // Shutdown wakes the serving thread's poll and leaves the descriptor open, so that thread alone
  // closes it and clears clientFd_.
  if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
}

bool LoopbackPeer::waitClientGone(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return !clientOpen_; });
}

}  // namespace kvo::test
