/*
 * A single-line text box fed by two routes, the platform's text input and plain key codes, which
 * meet in insertText. There the text is filtered, passed through Telex where that applies, and cut
 * to a limit counted in UTF-8 bytes, not characters. Typing is taken only with the focus, which a
 * click inside the box gives.
 */
#include "shell/TField.h"

#include <cctype>

#include "automation/ModFunc.h"
#include "platform/Engine.h"
#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "platform/base/Text.h"
#include "text/Telex.h"

namespace kvo {
namespace {

constexpr int32_t BACKSPACE = -8;

}  // namespace

void TField::setText(std::string_view text) {
  text_ = Utf8Chars::capBytes(Utf8Chars::printable(text), maxBytes_);
}

void TField::setMaxTextLenght(size_t maxBytes) {
  maxBytes_ = maxBytes;
  text_ = Utf8Chars::capBytes(text_, maxBytes_);
}

void TField::setFocus(bool focus) {
  isFocus = focus;
  Engine& engine = main_.engine();
  // Losing the focus does not stop the text input, and an input already running is not started
  // twice, so it carries over from one field to the next.
  if (focus && !engine.textInputActive()) engine.startTextInput();
}

bool TField::telexOn() const { return !isPassword && !main_.isPC && main_.modFunc().isVietnamese; }

bool TField::insertText(std::string_view utf8) {
  if (!isFocus) return false;
  const std::string add = Utf8Chars::printable(utf8);
  // True although nothing was added: the field has the focus, so the input counts as handled.
  if (add.empty()) return true;
  // One letter at a time the Telex keys may change the word being typed.
  const bool telexKey = add.size() == 1 && std::isalpha(static_cast<unsigned char>(add[0])) && telexOn();
  // telexType returns the whole new text, as a letter may change what is already there: in Telex
  // "a" followed by "a" becomes "â". Longer input, such as a pasted word, is simply appended.
  text_ = Utf8Chars::capBytes(telexKey ? telexType(text_, add[0]) : text_ + add, maxBytes_);
  caretTick_ = 0;
  return true;
}

bool TField::keyPressed(int32_t keyCode) {
  if (!isFocus) return false;
  // Handled ahead of the text input check, so deleting works whether or not that input is running.
  if (keyCode == BACKSPACE) {
    Utf8Chars::popBack(text_);
    return true;
  }
  // With the platform's text input running the same key also arrives as text.
  if (main_.engine().textInputActive()) return false;
  if (keyCode < 0x20 || keyCode > 0x7E) return false;
  return insertText(std::string(1, static_cast<char>(keyCode)));
}

bool TField::updatePointer() {
  GameCanvas& c = main_.gameCanvas();
  if (!c.isPointerHoldIn(x, y, width, height) || !c.isPointerClick || !c.isPointerJustRelease) {
    return false;
  }
  setFocus(true);
  return true;
}

void TField::update() { ++caretTick_; }

void TField::paint(mGraphics& g) {
  const Fonts& f = main_.fonts();
  if (!name.empty()) f.tahoma_7b_white.drawString(g, name, x, y - 11, mFont::LEFT);
  g.setColor(isFocus ? 0xFFFFFF : 0xE8E0C8);
  g.fillRect(x, y, width, height);
  g.setColor(isFocus ? 0xE0A020 : 0x6B4419);
  g.drawRect(x, y, width, height);
  // One star per character, not per byte: "â" takes two bytes but shows one star.
  const std::string shown = isPassword ? std::string(Utf8Chars::count(text_), '*') : text_;
  const mFont& font = f.tahoma_7;
  const int textY = y + (height - font.getHeight()) / 2;
  // Long text scrolls so its end stays visible.
  const int room = width - 8;
  const int textW = font.getWidth(shown);
  // With width 100 the room is 92; a text 120 wide starts at x - 24 and so ends at x + 96, 4
  // pixels inside the right edge.
  const int textX = textW > room ? x + 4 - (textW - room) : x + 4;
  // Cuts off the part scrolled out to the left; without the reset at the end, later drawing would
  // be clipped too.
  g.setClip(x + 1, y + 1, width - 2, height - 2);
  font.drawString(g, shown, textX, textY, mFont::LEFT);
  // Shown for 10 ticks and hidden for 10; insertText resets the count, so the caret is visible
  // right after typing.
  if (isFocus && showCaret && caretTick_ % 20 < 10) {
    g.setColor(0x3A2408);
    g.fillRect(textX + textW + 1, y + 4, 1, height - 8);
  }
  g.resetClip();
}

}  // namespace kvo
