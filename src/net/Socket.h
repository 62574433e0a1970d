#pragma once
// Non-blocking TCP client socket with deadline-bounded waits. Every wait also watches a
// wake-up descriptor, so Shutdown from another thread ends a connect, read or write that is
// in progress. The descriptors are released only by the destructor, so a thread still
// inside a call never touches a descriptor number the system has reused.
#include <atomic>
#include <string>
#include <vector>

#include "net/IByteStream.h"

namespace kvo {

class Socket : public IByteStream {
 public:
  Socket();
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Resolves host and connects to the first address that answers, with Nagle's algorithm
  // off. Raises NetError (host not found, refused, timed out, shut down).
  void Connect(const std::string& host, int cong, Deadline han);

  size_t ReadSome(uint8_t* ra, size_t n, Deadline han) override;
  void WriteAll(const uint8_t* du, size_t n, Deadline han) override;
  void Shutdown() noexcept override;

  // Bytes are waiting to be read (or the peer closed); never blocks.
  bool HasData() const;
  bool IsShutDown() const { return shutDown_.load(); }
  // Waits until the socket is ready for events (POLLIN / POLLOUT); false when shut down.
  // Raises NetError when the deadline passes.
  bool WaitFor(short events, Deadline han) const;
  int Fd() const { return fd_.load(); }

 private:
  void ConnectOne(const void* addr, unsigned addrLen, Deadline han, const std::string& where);

  std::atomic<int> fd_{-1};
  std::vector<int> spent_;  // descriptors of failed attempts, closed with the rest
  int wake_ = -1;
  std::atomic<bool> shutDown_{false};
};

}  // namespace kvo
