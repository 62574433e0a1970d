/*
 * Plays the server of a recording over real sockets. One thread polls the listeners and
 * connections, decodes incoming bytes into frames, hands them to the ReplayScript and sends back
 * the actions it returns; after each poll it also lets the script advance by time. The mutex
 * guards only the script, so report() can be called while the thread runs. The connections belong
 * to that thread until finish() has joined it, and are therefore touched without a lock.
 */
#include "protocol/replay/ReplayPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "wire/Commands.h"
#include "wire/FrameDecoder.h"
#include "wire/Framing.h"

namespace kvo::replay {
namespace {

// How often the cursors move when no bytes arrive (recorded delays, late requests).
constexpr int TICK_MS = 10;
// At the end, the client is done sending once it was quiet this long.
constexpr int64_t QUIET_MS = 100;
// Bounds the wait for a client that never goes quiet: one that sends every 50 ms is cut off after
// 2000 ms.
constexpr int64_t MAX_DRAIN_MS = 2000;

// The address leaves the port at 0, so the kernel picks a free one and getsockname() reads it
// back. The caller owns the returned descriptor.
int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("replay: no socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // Read before close(), which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error("replay: cannot listen on loopback: " + why);
  }
  port = ntohs(addr.sin_port);
  return fd;
}

int64_t steadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Scrambler and decoder live and die with the socket, so a new connection starts without the key
// of the one before. The decoder is constructed from the scrambler, which must stay declared ahead
// of it.
struct ReplayPeer::Connection {
  explicit Connection(int socket) : fd(socket), decoder(Direction::ToServer, scrambler) {}
  ~Connection() { ::close(fd); }
  const int fd;
  Scrambler scrambler;
  FrameDecoder decoder;
};

ReplayPeer::ReplayPeer(std::vector<record::Record> records, Options options) : options_(std::move(options)) {
  try {
    for (size_t c = 0; c < listeners_.size(); ++c) listeners_[c] = listenOnLoopback(ports_[c]);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("replay: no pipe");
  } catch (...) {
    // The destructor does not run when the constructor throws, so the listeners opened so far are
    // closed here; -1 marks one that was never opened.
    for (int fd : listeners_) {
      if (fd >= 0) ::close(fd);
    }
    throw;
  }
  ReplayScript::Options scriptOptions;
  scriptOptions.fast = options_.fast;
  scriptOptions.secondPorts = {port({1, true}), port({2, true})};
  scriptOptions.onDifference = options_.onDifference;
  script_ = std::make_unique<ReplayScript>(std::move(records), std::move(scriptOptions));
  // Started last, because run() uses the listeners, the pipe and the script at once.
  thread_ = std::thread([this] { run(); });
}

// finish() joins the thread first; closing the descriptors earlier would pull them from under its
// poll().
ReplayPeer::~ReplayPeer() {
  finish();
  for (int fd : listeners_) ::close(fd);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// Called with mutex_ held, so a gameClock that calls report() would lock the same mutex twice on
// one thread.
Now ReplayPeer::now() const { return Now{options_.gameClock(), steadyMillis()}; }

ReplayReport ReplayPeer::finish() {
  if (thread_.joinable()) {
    const int64_t until = steadyMillis() + MAX_DRAIN_MS;
    // With the last bytes at 5000 and a call at 5030, this waits until about 5100. Each new read
    // moves that end further, up to the limit.
    while (steadyMillis() - lastInput_ < QUIET_MS && steadyMillis() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(TICK_MS));
    }
    // Set before the byte is written, so that the thread sees it when the pipe wakes it.
    stop_ = true;
    const char b = 0;
    (void)!::write(wake_[1], &b, 1);
    thread_.join();
  }
  for (auto& conn : connections_) conn.reset();
  std::lock_guard lock(mutex_);
  if (!finished_) {
    finished_ = true;
    script_->finish();
  }
  return script_->report();
}

ReplayReport ReplayPeer::report() const {
  std::lock_guard lock(mutex_);
  return script_->report();
}

void ReplayPeer::run() {
  while (!stop_) {
    std::vector<pollfd> fds;
    std::vector<int> owners;  // channel for each entry; channel + 4 for a listener; -1 wake
    // Rebuilt on each pass, since connections come and go between polls.
    for (size_t c = 0; c < listeners_.size(); ++c) {
      fds.push_back({listeners_[c], POLLIN, 0});
      owners.push_back(static_cast<int>(c) + 4);
      if (connections_[c]) {
        fds.push_back({connections_[c]->fd, POLLIN, 0});
        owners.push_back(static_cast<int>(c));
      }
    }
    fds.push_back({wake_[0], POLLIN, 0});
    owners.push_back(-1);
    if (::poll(fds.data(), fds.size(), TICK_MS) < 0 && errno != EINTR) break;
    if (stop_) break;
    // Bytes first: a request that arrived is matched before its lateness is judged.
    for (size_t i = 0; i < fds.size(); ++i) {
      // A hangup or error goes to readFrom() too: recv() reports the end there and the connection
      // is dropped.
      if (owners[i] >= 0 && owners[i] < 4 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) readFrom(owners[i]);
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (owners[i] >= 4 && (fds[i].revents & POLLIN)) accept(owners[i] - 4);
    }
    std::vector<Action> actions;
    {
      // The lock ends before perform(), so a client that reads slowly blocks the send but not a
      // caller of report().
      std::lock_guard lock(mutex_);
      actions = script_->advance(now());
    }
    perform(actions);
  }
}

void ReplayPeer::accept(size_t channel) {
  const int fd = ::accept4(listeners_[channel], nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Must come before connected(): disconnected() sets the live ordinal to 0 and would wipe out the
  // new connection's.
  if (connections_[channel]) drop(channel);  // the client moved on to a new connection
  auto conn = std::make_unique<Connection>(fd);
  bool known;
  {
    std::lock_guard lock(mutex_);
    known = script_->connected(*record::Channel::fromCode(static_cast<uint8_t>(channel)));
  }
  // A refused connection stays in conn, whose destructor closes the socket on return.
  if (known) connections_[channel] = std::move(conn);
}

void ReplayPeer::readFrom(size_t channel) {
  Connection* conn = connections_[channel].get();
  if (!conn) return;
  uint8_t buffer[64 * 1024];
  // One read per pass is enough: poll() reports the socket again while bytes remain.
  const ssize_t n = ::recv(conn->fd, buffer, sizeof buffer, 0);
  if (n <= 0) {
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    drop(channel);
    return;
  }
  lastInput_ = steadyMillis();
  const record::Channel which = *record::Channel::fromCode(static_cast<uint8_t>(channel));
  try {
    conn->decoder.feed(buffer, static_cast<size_t>(n));
    while (auto frame = conn->decoder.next()) {
      std::vector<Action> actions;
      {
        std::lock_guard lock(mutex_);
        actions = script_->received(which, frame->command, frame->payload, now());
      }
      perform(actions);
      // A Close action frees the connection and would leave conn dangling, so it is checked before
      // the decoder is used again.
      if (connections_[channel].get() != conn) return;
    }
  } catch (const FrameError&) {
    drop(channel);  // the client broke the framing; its session will report the lost connection
  }
}

void ReplayPeer::perform(const std::vector<Action>& actions) {
  for (const Action& a : actions) {
    const size_t channel = a.channel.code();
    if (!connections_[channel]) continue;
    if (a.kind == Action::Kind::Close) {
      connections_[channel].reset();  // the script already counts it as closed
      continue;
    }
    send(*connections_[channel], a.command, a.payload);
  }
}

void ReplayPeer::send(Connection& conn, int8_t command, const ByteArray& payload) {
  std::vector<int8_t> bytes;
  try {
    bytes = encodeFrame(command, payload, conn.scrambler, Direction::ToClient);
  } catch (const FrameError&) {
    return;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that would
    // end the process. A short write continues at the first unsent byte.
    const ssize_t n = ::send(conn.fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
  // The key is set only after its own message went out, so that message is encoded without it and
  // later ones with it. A second key message does not replace the first key.
  if (command == cmd::GET_KEY && !conn.scrambler.hasKey()) {
    try {
      conn.scrambler.setKey(chainKey(parseKeyMessage(payload).key));
    } catch (const std::exception&) {
      // A key the client refuses too: it ends the connection itself.
    }
  }
}

void ReplayPeer::drop(size_t channel) {
  connections_[channel].reset();
  std::lock_guard lock(mutex_);
  script_->disconnected(*record::Channel::fromCode(static_cast<uint8_t>(channel)));
}

}  // namespace kvo::replay
