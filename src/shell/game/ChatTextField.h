#pragma once
// The game screen's chat field: a line typed at the bottom of the map ("r" opens it on a
// keyboard), sent with Enter to the game screen's chat handler and closed with Esc. The hub
// opens it as a prompt under a title of its own; the answer goes the same way and the field
// gets its normal title back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/TField.h"

namespace kvo {

class Main;
class mGraphics;

class ChatTextField {
 public:
  static constexpr const char* TITLE_CHAT = "Chat";
  static constexpr size_t MAX_BYTES = 200;

  explicit ChatTextField(Main& main);

  // Opens empty under the normal title.
  void startChat();
  // Opens with `text` in it under the normal title.
  void openWith(const std::string& text);
  // Opens empty under a prompt's title, with a hint shown while nothing is typed.
  void openPrompt(const std::string& title, const std::string& hint);
  // The normal title back, closed.
  void reset();
  void close();
  bool isShow() const { return shown_; }
  const std::string& title() const { return title_; }
  const std::string& text() const { return field_.getText(); }

  // A key while open: Enter sends, Esc and the right soft key close, the rest types. True
  // when the field took it.
  bool keyPress(int32_t code);
  bool insertText(std::string_view utf8);
  void update();
  void paint(mGraphics& g);

 private:
  void open(const std::string& title, const std::string& hint, const std::string& text);
  void send();
  void layout();

  Main& main_;
  TField field_;
  std::string title_ = TITLE_CHAT;
  std::string hint_;
  bool shown_ = false;
};

}  // namespace kvo
