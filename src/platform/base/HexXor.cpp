/*
 * Turns text into the hexadecimal digits of its bytes XORed with a repeating key, and back. Both
 * directions choose the key byte by the position of the plain byte, so the same key restores the
 * text.
 */
#include "platform/base/HexXor.h"

#include <cstdint>

namespace kvo {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key must not be empty, since the remainder would divide by zero; both callers test for that
// first.
uint8_t keyByte(std::string_view key, size_t i) { return static_cast<uint8_t>(key[i % key.size()]); }

}  // namespace

std::string hexXorEncode(std::string_view text, std::string_view key) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ (key.empty() ? 0 : keyByte(key, i)));
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

std::optional<std::string> hexXorDecode(std::string_view stored, std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::string out;
  out.reserve(stored.size() / 2);
  int high = -1;
  for (char c : stored) {
    if (c == '-') continue;
    const int v = hexValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
      continue;
    }
    // out.size() is the index of the byte being made, so skipped dashes do not shift the key.
    out += static_cast<char>((high << 4 | v) ^ keyByte(key, out.size()));
    high = -1;
  }
  if (high >= 0) return std::nullopt;
  return out;
}

}  // namespace kvo
