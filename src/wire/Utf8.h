#pragma once
// UTF-8 decoding that never fails: malformed sequences become U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvo {

// Copies well-formed UTF-8 through unchanged and replaces each maximal ill-formed
// subsequence by one U+FFFD (EF BF BD).
std::string utf8WithReplacement(const int8_t* data, size_t size);

}  // namespace kvo
