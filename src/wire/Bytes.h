#pragma once
// The byte arrays of the wire (platform/base/ByteArray.h) and the one error every stream read
// throws.
#include <stdexcept>
#include <string>

#include "platform/base/ByteArray.h"

namespace kvo {

// Every failure of a stream read (short payload, bad length, bad argument) is one of these,
// so a message handler can catch one type.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kvo
