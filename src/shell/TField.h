#pragma once
// A one-line text field. On desktop the platform's text input feeds it (so an input method
// can compose Vietnamese); on touch builds the on-screen keyboard opens when it gets the
// focus, and key codes type into it where no text input arrives. Backspace deletes one
// character; text is capped in bytes at a character boundary. On touch builds with the
// hub's Vietnamese typing on (the "vietnamese" record, "gtv"), letters type by Telex.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvo {

class Main;
class mGraphics;

class TField {
 public:
  explicit TField(Main& main, size_t maxBytes = 64) : main_(main), maxBytes_(maxBytes) {}

  const std::string& getText() const { return text_; }
  void setText(std::string_view text);
  void clear() { text_.clear(); }
  // Focus starts the platform's text input; losing it stops it.
  void setFocus(bool focus);
  bool isFocused() const { return isFocus; }
  void setMaxTextLenght(size_t maxBytes);
  size_t maxBytes() const { return maxBytes_; }

  // Composed text from the platform (UTF-8). Returns true when the field took it.
  bool insertText(std::string_view utf8);
  // A key code: backspace (-8) always, printable ASCII only when no text input is running.
  bool keyPressed(int32_t keyCode);
  // A completed tap inside the field gives it the focus; returns true then.
  bool updatePointer();
  void update();
  void paint(mGraphics& g);

  std::string name;     // the title drawn above the field
  bool isPassword = false;
  bool showCaret = true;
  bool isFocus = false;
  int32_t x = 0, y = 0, width = 160, height = 22;

 private:
  bool telexOn() const;

  Main& main_;
  std::string text_;
  size_t maxBytes_;
  int32_t caretTick_ = 0;
};

}  // namespace kvo
