/*
 * Runs a TCP connection on non-blocking descriptors: each operation tries the system call first
 * and enters WaitFor only when the call would block. WaitFor polls the socket together with an
 * eventfd that Shutdown signals, which is how another thread ends a wait. Connect walks the
 * resolved addresses, and every attempt puts its own descriptor in fd_. Shutdown only marks, wakes
 * and disconnects; closing is left to the destructor, which must not run while another thread is
 * still inside a call.
 */
#include "net/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "net/NetError.h"

namespace kvo {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

struct AddrInfoFree {
  void operator()(addrinfo* p) const { freeaddrinfo(p); }
};

}  // namespace

Socket::Socket() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_ < 0) throw NetError("không tạo được socket: " + errnoText(errno));
}

Socket::~Socket() {
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  for (const int old : spent_) ::close(old);
  if (wake_ >= 0) ::close(wake_);
}

void Socket::Connect(const std::string& host, int cong, Deadline han) {
  const std::string where = host + ":" + std::to_string(cong);
  if (cong < 0 || cong > 65535) throw NetError("cổng không hợp lệ: " + where);
  if (shutDown_) throw NetError("kết nối tới " + where + " đã bị hủy");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(cong);
  const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) throw NetError("không tìm thấy máy chủ " + host + ": " + gai_strerror(rc));
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  std::string lastError = "không có địa chỉ";
  // All attempts share one deadline. When none succeeds, the error of the last one tried is
  // reported; after a shutdown or an expired deadline the remaining addresses are skipped.
  for (addrinfo* a = list.get(); a; a = a->ai_next) {
    try {
      ConnectOne(a->ai_addr, a->ai_addrlen, han, where);
      return;
    } catch (const NetError& e) {
      lastError = e.what();
      if (shutDown_ || han.expired()) break;
    }
  }
  throw NetError(lastError);
}

void Socket::ConnectOne(const void* addr, unsigned addrLen, Deadline han, const std::string& where) {
  const auto* sa = static_cast<const sockaddr*>(addr);
  const int fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw NetError("không tạo được socket: " + errnoText(errno));
  // The new descriptor is published before connecting because WaitFor and Shutdown find it through
  // fd_. The one it replaces stays open in spent_, so its number cannot be reused while another
  // thread may still hold it.
  const int old = fd_.exchange(fd);
  if (old >= 0) spent_.push_back(old);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, sa, addrLen) == 0) return;
  if (errno != EINPROGRESS) throw NetError("không kết nối được tới " + where + ": " + errnoText(errno));
  bool ready = false;
  try {
    ready = WaitFor(POLLOUT, han);
  } catch (const NetError&) {
    throw NetError("hết thời gian kết nối tới " + where);
  }
  if (!ready) throw NetError("kết nối tới " + where + " đã bị hủy");
  // Writable only means that the attempt has finished; SO_ERROR tells whether it succeeded.
  int err = 0;
  socklen_t len = sizeof err;
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
  if (err != 0) throw NetError("không kết nối được tới " + where + ": " + errnoText(err));
}

bool Socket::WaitFor(short events, Deadline han) const {
  for (;;) {
    if (shutDown_) return false;
    // The eventfd is never read, so once signalled it stays readable and ends every later wait as
    // well, on however many threads.
    pollfd fds[2] = {{fd_.load(), events, 0}, {wake_, POLLIN, 0}};
    const int rc = ::poll(fds, 2, han.pollTimeoutMs());
    if (rc < 0) {
      if (errno == EINTR) continue;
      throw NetError("lỗi chờ socket: " + errnoText(errno));
    }
    if (fds[1].revents != 0 || shutDown_) return false;
    // Error and hang-up events also count as ready: the caller's next recv, send or SO_ERROR query
    // finds out what happened. Readiness is tested before the deadline, so an event that arrives
    // just in time still wins.
    if (fds[0].revents != 0) return true;
    if (han.expired()) throw NetError("hết thời gian chờ mạng");
  }
}

size_t Socket::ReadSome(uint8_t* ra, size_t n, Deadline han) {
  if (n == 0) return 0;
  for (;;) {
    if (shutDown_) return 0;
    // Reading before waiting means that bytes already received are returned even when the deadline
    // has passed.
    const ssize_t r = ::recv(fd_.load(), ra, n, 0);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      // A reset ends the stream like a close does: the reader cannot tell them apart anyway.
      if (shutDown_ || errno == ECONNRESET) return 0;
      throw NetError("lỗi đọc socket: " + errnoText(errno));
    }
    if (!WaitFor(POLLIN, han)) return 0;
  }
}

void Socket::WriteAll(const uint8_t* du, size_t n, Deadline han) {
  while (n > 0) {
    if (shutDown_) throw NetError("kết nối đã đóng");
    // send may take only part: if it accepts 4096 of 10000 bytes, the loop goes on with the other
    // 5904. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which
    // by default would end the process.
    const ssize_t w = ::send(fd_.load(), du, n, MSG_NOSIGNAL);
    if (w > 0) {
      du += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw NetError("lỗi ghi socket: " + errnoText(errno));
    if (!WaitFor(POLLOUT, han)) throw NetError("kết nối đã đóng");
  }
}

void Socket::Shutdown() noexcept {
  // The flag is set before the wake-up, so a thread that wakes already sees it. The exchange lets
  // only the first call go further.
  if (shutDown_.exchange(true)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wake_, &one, sizeof one);
  const int fd = fd_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool Socket::HasData() const {
  if (shutDown_) return false;
  pollfd p{fd_.load(), POLLIN, 0};
  // A hang-up counts as data so that the caller goes on to read and discovers the end of the
  // stream.
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace kvo
