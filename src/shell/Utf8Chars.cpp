/*
 * Cuts and counts UTF-8 by its lead bytes: a byte of the form 10xxxxxx continues a character, so
 * only the others start one.
 */
#include "shell/Utf8Chars.h"

namespace kvo::Utf8Chars {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t count(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += continuation(c) ? 0 : 1;
  return n;
}

std::string prefix(std::string_view utf8, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (continuation(utf8[i])) continue;
    // Byte i starts character n + 1, so the cut falls before it: "aé" with n = 1 gives "a".
    if (seen++ == n) return std::string(utf8.substr(0, i));
  }
  return std::string(utf8);
}

std::string capBytes(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  // "aé" is 3 bytes; capped at 2, byte 2 continues "é", so end steps back to 1.
  size_t end = maxBytes;
  while (end > 0 && continuation(utf8[end])) --end;
  return std::string(utf8.substr(0, end));
}

void popBack(std::string& utf8) {
  while (!utf8.empty() && continuation(utf8.back())) utf8.pop_back();
  if (!utf8.empty()) utf8.pop_back();
}

std::string printable(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  return out;
}

}  // namespace kvo::Utf8Chars
