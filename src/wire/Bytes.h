#pragma once
// Byte arrays of the wire and of records. Payloads are held as signed 8-bit values, so a
// byte read back as unsigned is the same 8 bits taken as 0 to 255. "No array" (the null the
// message and record code distinguishes from an empty one) is an empty std::optional.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {

using sbyte = int8_t;
using ByteArray = std::vector<int8_t>;
using OptionalBytes = std::optional<ByteArray>;

// Every failure of a stream read (short payload, bad length, bad argument) is one of these,
// so a message handler can catch one type.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kvo
