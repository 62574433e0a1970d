#pragma once
// Byte arrays of the wire and of records. Payloads are held as signed 8-bit values, so a
// byte read back as unsigned is the same 8 bits taken as 0 to 255. "No array" (the null the
// message and record code distinguishes from an empty one) is an empty std::optional.
#include <cstdint>
#include <optional>
#include <vector>

namespace kvo {

using sbyte = int8_t;
using ByteArray = std::vector<int8_t>;
using OptionalBytes = std::optional<ByteArray>;

}  // namespace kvo
