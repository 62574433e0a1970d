#pragma once
// A connected byte stream (plain socket or TLS over it). ReadSome and WriteAll may run on
// two threads at once; Shutdown may come from any thread and wakes both.
#include <cstddef>
#include <cstdint>

#include "net/Deadline.h"

namespace kvo {

class IByteStream {
 public:
  virtual ~IByteStream() = default;
  // Waits for at least one byte and reads up to n; 0 means the stream ended or was shut
  // down. Raises NetError on failure or when the deadline passes.
  virtual size_t ReadSome(uint8_t* ra, size_t n, Deadline han) = 0;
  // Writes all n bytes or raises NetError.
  virtual void WriteAll(const uint8_t* du, size_t n, Deadline han) = 0;
  // Ends the stream: any blocked or later call returns or fails at once. Never raises.
  virtual void Shutdown() noexcept = 0;
};

}  // namespace kvo
