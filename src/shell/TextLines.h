#pragma once
// Breaks text into lines that fit a width: at line breaks, then between words, and inside a
// word only when the word alone is too wide. Texts come from the server, so the input is
// capped and any byte sequence is accepted.
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

class mFont;

constexpr size_t MAX_WRAPPED_TEXT_BYTES = 8192;
constexpr size_t MAX_WRAPPED_LINES = 200;

// measure(text) gives the width of a piece of text in canvas units.
template <typename Measure>
std::vector<std::string> splitToLines(std::string_view text, int maxWidth, Measure measure);

std::vector<std::string> splitFontArray(const mFont& font, std::string_view text, int maxWidth);

}  // namespace kvo

#include "shell/TextLines.inl"
