#pragma once
// An information line area of the game screen: short texts shown to the player in order.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace kvo {

class InfoMe {
 public:
  struct Line {
    std::string text;
    int32_t type = 0;
    int32_t charId = -1;  // speaker of a message-log line, -1 none
  };
  static constexpr size_t MAX_LINES = 64;

  void addInfo(const std::string& text, int32_t type, int32_t charId = -1) {
    lines.push_back({text, type, charId});
    if (lines.size() > MAX_LINES) lines.pop_front();
  }
  const std::string& last() const {
    static const std::string none;
    return lines.empty() ? none : lines.back().text;
  }

  std::deque<Line> lines;
  // The player a line sent under the chat field's title "Chat player" goes to, -1 none.
  int32_t playerID = -1;
};

}  // namespace kvo
