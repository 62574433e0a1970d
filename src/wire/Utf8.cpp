#include "wire/Utf8.h"

namespace kvo {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at p[0], or 0 with `consumed` set to the
// length of the maximal ill-formed prefix to replace.
size_t wellFormedLength(const uint8_t* p, size_t left, size_t& consumed) {
  const uint8_t b0 = p[0];
  consumed = 1;
  if (b0 < 0x80) return 1;
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= left) return 0;
    const uint8_t lower = i == 1 ? lo : 0x80;
    const uint8_t upper = i == 1 ? hi : 0xBF;
    if (p[i] < lower || p[i] > upper) return 0;
    consumed = i + 1;
  }
  return need;
}

}  // namespace

std::string utf8WithReplacement(const int8_t* data, size_t size) {
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  std::string out;
  out.reserve(size);
  size_t i = 0;
  while (i < size) {
    size_t consumed = 0;
    const size_t len = wellFormedLength(p + i, size - i, consumed);
    if (len > 0) {
      out.append(reinterpret_cast<const char*>(p + i), len);
      i += len;
    } else {
      out += kReplacement;
      i += consumed;
    }
  }
  return out;
}

}  // namespace kvo
