// Template part of TextLines.h.
#pragma once
#include <utility>

namespace kvo::detail {

// Length of the UTF-8 sequence starting at s[i] (1 for a stray byte), never past the end.
inline size_t utf8Step(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) n = s.size() - i;
  return n;
}

}  // namespace kvo::detail

namespace kvo {

template <typename Measure>
std::vector<std::string> splitToLines(std::string_view text, int maxWidth, Measure measure) {
  std::vector<std::string> lines;
  if (text.size() > MAX_WRAPPED_TEXT_BYTES) text = text.substr(0, MAX_WRAPPED_TEXT_BYTES);
  auto push = [&lines](std::string line) {
    if (lines.size() < MAX_WRAPPED_LINES) lines.push_back(std::move(line));
  };
  // A word wider than the line is cut between characters.
  auto pushLongWord = [&](std::string_view word, std::string& line) {
    for (size_t i = 0; i < word.size();) {
      const size_t n = detail::utf8Step(word, i);
      std::string candidate = line;
      candidate.append(word.substr(i, n));
      if (!line.empty() && measure(candidate) > maxWidth) {
        push(std::move(line));
        line.assign(word.substr(i, n));
      } else {
        line = std::move(candidate);
      }
      i += n;
    }
  };
  size_t start = 0;
  while (start <= text.size() && lines.size() < MAX_WRAPPED_LINES) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      size_t space = paragraph.find(' ', i);
      if (space == std::string_view::npos) space = paragraph.size();
      std::string_view word = paragraph.substr(i, space - i);
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (measure(candidate) <= maxWidth) {
        line = std::move(candidate);
      } else if (!line.empty() && measure(word) <= maxWidth) {
        push(std::move(line));
        line.assign(word);
      } else {
        if (!line.empty()) push(std::exchange(line, std::string()));
        pushLongWord(word, line);
      }
      i = space + 1;
    }
    push(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace kvo
