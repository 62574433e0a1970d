#pragma once
// The lines of chat the player has seen lately, for the panel's message log: map chat, world
// chat and private lines, each with who said it. The oldest go past MAX_LINES.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace kvo {

struct ChatLine {
  enum class Channel : uint8_t { Map, World, Private, PrivateSent };
  Channel channel = Channel::Map;
  int32_t senderId = -1;   // -1: nobody in particular
  std::string sender;      // PrivateSent: the reader
  std::string text;
};

class ChatLog {
 public:
  static constexpr size_t MAX_LINES = 100;

  void add(ChatLine line) {
    lines_.push_back(std::move(line));
    if (lines_.size() > MAX_LINES) lines_.pop_front();
    ++added_;
  }
  void clear() { lines_.clear(); }
  const std::deque<ChatLine>& lines() const { return lines_; }
  // Lines added since the start: the panel knows from it that something new came.
  uint64_t added() const { return added_; }

 private:
  std::deque<ChatLine> lines_;
  uint64_t added_ = 0;
};

}  // namespace kvo
