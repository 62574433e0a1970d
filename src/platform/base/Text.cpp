/*
 * Trims and splits text, parses bounded integers, and repairs, counts and cuts UTF-8. Trimming and
 * splitting return views into the caller's text, which must outlive them. The character helpers
 * find boundaries by skipping continuation bytes and do not validate, so they count correctly only
 * on well-formed text, which utf8WithReplacement produces.
 */
#include "platform/base/Text.h"

#include <charconv>

namespace kvo {

std::string_view trim(std::string_view s, std::string_view chars) {
  const size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(chars) - b + 1);
}

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  // find matches an empty separator without moving forward, so the loop below would never end.
  if (sep.empty()) return {s};
  size_t from = 0;
  while (true) {
    const size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + sep.size();
  }
}

bool wholeNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // value can change even when the result is false: "12" with hi 10 leaves 12 in it.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= lo &&
         value <= hi;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at p[0], or 0 with `consumed` set to the
// length of the maximal ill-formed prefix to replace.
size_t wellFormedLength(const uint8_t* p, size_t left, size_t& consumed) {
  const uint8_t b0 = p[0];
  consumed = 1;
  if (b0 < 0x80) return 1;
  size_t need;
  // Only the second byte has a narrower range after some lead bytes: E0 and F0 exclude overlong
  // forms, ED surrogates, and F4 code points above U+10FFFF.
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
    // For E2 82 41 the loop fails at index 2 with consumed at 2, so the caller replaces E2 82 once
    // and then reads 41 as an ordinary character.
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

namespace Utf8Chars {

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
    // The cut falls where character n + 1 starts: with n = 1, C3 A9 41 stops at index 2 and keeps
    // C3 A9.
    if (seen++ == n) return std::string(utf8.substr(0, i));
  }
  return std::string(utf8);
}

std::string capBytes(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  // utf8[end] is the first byte left out; while it is a continuation byte, the cut would split a
  // character and moves back. C3 A9 C3 A9 capped at 3 bytes is cut at 2.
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
    // The bytes of multi-byte characters are all 0x80 or above, so this test cannot remove part of
    // one.
    if (u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  return out;
}

}  // namespace Utf8Chars
}  // namespace kvo
