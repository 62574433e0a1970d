/*
 * Copies bytes between each accepted client socket and that client's own connection to the server,
 * all in one poll loop on one thread. Faults asked for elsewhere are queued under a mutex, and a
 * byte in the wake pipe makes the loop apply them. The links therefore need no lock: only the
 * relay thread touches them until the destructor has joined it.
 */
#include "e2e/support/FaultyRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kvo::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

// Writes everything, waiting while the peer's buffer is full; false when it went away.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, so the loop moves on by what was taken. MSG_NOSIGNAL
    // turns a vanished peer into an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FaultyRelay::FaultyRelay(int serverPort) : serverPort_(serverPort) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = loopback(0);
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("FaultyRelay: cannot listen");
  }
  // The bind used port 0, so the kernel picked a free port; getsockname reads back which one.
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop uses the listening socket and the wake pipe at once.
  thread_ = std::thread([this] { loop(); });
}

FaultyRelay::~FaultyRelay() {
  // The flag is set before the wake byte so that the woken loop sees it, and the join comes before
  // the links are closed because the loop still uses them.
  stop_ = true;
  const char b = 0;
  (void)!::write(wake_[1], &b, 1);
  thread_.join();
  for (Link& link : links_) closeLink(link);
  ::close(listenFd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void FaultyRelay::request(Fault fault) {
  {
    std::lock_guard lock(faultMutex_);
    faults_.push_back(fault);
  }
  const char b = 1;
  (void)!::write(wake_[1], &b, 1);
}

void FaultyRelay::closeLink(Link& link) {
  if (link.client >= 0) ::close(link.client);
  if (link.server >= 0) ::close(link.server);
  link.client = link.server = -1;
}

void FaultyRelay::acceptOne() {
  const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  ++accepted_;
  Link link;
  link.client = client;
  // A silent link keeps server at -1, so pass reads and drops what its client sends. The flag is
  // read only here: clearing it later does not revive links already held.
  if (!silentNew_) {
    link.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = loopback(serverPort_);
    if (link.server < 0 || ::connect(link.server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      closeLink(link);
      return;
    }
  }
  links_.push_back(link);
}

void FaultyRelay::apply(Fault fault) {
  for (Link& link : links_) {
    if (fault == Fault::Mute) link.muted = true;
    if (fault == Fault::Cut) {
      ::shutdown(link.client, SHUT_RDWR);
      closeLink(link);
    }
  }
}

void FaultyRelay::pass(Link& link, bool fromClient) {
  char buffer[16384];
  const int from = fromClient ? link.client : link.server;
  const int to = fromClient ? link.server : link.client;
  // Muted links are read too; otherwise poll would report the same bytes again at once and the
  // loop would spin.
  const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
  if (n <= 0) {
    closeLink(link);
    return;
  }
  if (link.muted || to < 0) return;  // swallowed
  if (!writeAll(to, buffer, static_cast<size_t>(n))) closeLink(link);
}

void FaultyRelay::loop() {
  while (!stop_) {
    // Rebuilt each round: slot 0 is the wake pipe, 1 the listener, and link i has 2 + 2i and 3 +
    // 2i, so link 1 uses slots 4 and 5.
    std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const Link& link : links_) {
      fds.push_back({link.client, POLLIN, 0});
      fds.push_back({link.server, POLLIN, 0});  // -1 is ignored by poll
    }
    if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
    if (fds[0].revents != 0) {
      char drain[64];
      (void)!::read(wake_[0], drain, sizeof drain);
      std::vector<Fault> faults;
      {
        std::lock_guard lock(faultMutex_);
        faults.swap(faults_);
      }
      for (Fault f : faults) apply(f);
    }
    for (size_t i = 0; i < links_.size(); ++i) {
      const pollfd& c = fds[2 + 2 * i];
      const pollfd& s = fds[3 + 2 * i];
      // A fault or the pass before may have closed this link since poll returned; its descriptor
      // is then -1 and the stale result is skipped.
      if (links_[i].client >= 0 && c.fd == links_[i].client && c.revents != 0) pass(links_[i], true);
      if (links_[i].server >= 0 && s.fd == links_[i].server && s.revents != 0) pass(links_[i], false);
    }
    // Erasing waits until the indexed walk is over, and accepting comes last, because a link added
    // earlier would have no slots in fds.
    std::erase_if(links_, [](const Link& l) { return l.client < 0; });
    if (fds[1].revents != 0) acceptOne();
  }
}

}  // namespace kvo::test
