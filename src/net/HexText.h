#pragma once
// Bytes as lowercase hex text, and random hex text from the system's CSPRNG (tokens, ids,
// passwords of our own services).
#include <openssl/rand.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {

inline std::string hexText(const unsigned char* data, size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 0x0F];
  }
  return text;
}

// 2 * bytes hex digits; raises std::runtime_error when the random source fails.
inline std::string randomHexText(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("the random source failed");
  return hexText(raw.data(), raw.size());
}

}  // namespace kvo
