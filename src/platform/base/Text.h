#pragma once
// Small text helpers shared by every layer: trimming, and counting, cutting and decoding UTF-8
// text by characters (code points), never inside one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

// ASCII white space: space, tab, line feed, carriage return, vertical tab, form feed.
inline constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

// `s` without the leading and trailing characters found in `chars`.
std::string_view trim(std::string_view s, std::string_view chars = kWhiteSpace);

// The pieces of `s` between the occurrences of `sep` (an empty piece where two meet).
std::vector<std::string_view> split(std::string_view s, std::string_view sep);

// A whole decimal number from lo to hi, white space around it and a leading "+" allowed.
bool wholeNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value);

// Copies well-formed UTF-8 through unchanged and replaces each maximal ill-formed
// subsequence by one U+FFFD (EF BF BD).
std::string utf8WithReplacement(const int8_t* data, size_t size);

namespace Utf8Chars {

size_t count(std::string_view utf8);
// The first n characters.
std::string prefix(std::string_view utf8, size_t n);
// At most maxBytes bytes, cut before a character that would not fit whole.
std::string capBytes(std::string_view utf8, size_t maxBytes);
// Drops the last character; empty stays empty.
void popBack(std::string& utf8);
// The text without control characters (input methods may send newlines or tabs).
std::string printable(std::string_view utf8);

}  // namespace Utf8Chars
}  // namespace kvo
