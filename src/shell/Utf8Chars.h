#pragma once
// Counting and cutting UTF-8 text by characters (code points), never inside one.
#include <cstddef>
#include <string>
#include <string_view>

namespace kvo::Utf8Chars {

size_t count(std::string_view utf8);
// The first n characters.
std::string prefix(std::string_view utf8, size_t n);
// At most maxBytes bytes, cut before a character that would not fit whole.
std::string capBytes(std::string_view utf8, size_t maxBytes);
// Drops the last character; empty stays empty.
void popBack(std::string& utf8);
// The text without control characters (input methods may send newlines or tabs).
std::string printable(std::string_view utf8);

}  // namespace kvo::Utf8Chars
