/*
 * Runs the chat line of the game screen around one TField. The ways of opening it all go through
 * open, and keys and typed text are taken only while it is shown. Enter hands the line with its
 * title to the game screen, which decides by that title where it goes. shown_ and the canvas's
 * isChatOpen are set and cleared together.
 */
#include "shell/game/ChatTextField.h"

#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "text/MyKeyMap.h"

namespace kvo {

namespace {

constexpr int32_t ENTER = -5, NEWLINE = 10, ESCAPE = MyKeyMap::ESCAPE, RIGHT_SOFT = -7, RIGHT_SOFT_PC = -22;
constexpr int FIELD_H = 22, MARGIN = 20, BOTTOM_GAP = 40;

}  // namespace

ChatTextField::ChatTextField(Main& main) : main_(main), field_(main, MAX_BYTES) { field_.name = TITLE_CHAT; }

void ChatTextField::open(const std::string& title, const std::string& hint, const std::string& text) {
  title_ = title;
  hint_ = hint;
  field_.name = title;
  field_.setText(text);
  shown_ = true;
  main_.gameCanvas().isChatOpen = true;
  layout();
  field_.setFocus(true);
}

void ChatTextField::startChat() { open(TITLE_CHAT, {}, {}); }

void ChatTextField::openWith(const std::string& text) { open(TITLE_CHAT, {}, text); }

void ChatTextField::openPrompt(const std::string& title, const std::string& hint) { open(title, hint, {}); }

void ChatTextField::reset() {
  title_ = field_.name = TITLE_CHAT;
  hint_.clear();
  close();
}

void ChatTextField::close() {
  // On a closed field nothing more happens, so reset can restore the title without touching the
  // canvas flag or the keyboard.
  if (!shown_) return;
  shown_ = false;
  field_.setFocus(false);
  field_.clear();
  main_.gameCanvas().isChatOpen = false;
  main_.closeKeyBoard();
}

bool ChatTextField::keyPress(int32_t code) {
  if (!shown_) return false;
  switch (code) {
    case ENTER:
    case NEWLINE: send(); return true;
    case ESCAPE:
    case RIGHT_SOFT:
    case RIGHT_SOFT_PC: reset(); return true;
    // The key counts as taken even if the field ignores it, so it does not reach the game behind.
    default: field_.keyPressed(code); return true;
  }
}

bool ChatTextField::insertText(std::string_view utf8) { return shown_ && field_.insertText(utf8); }

void ChatTextField::send() {
  // Copies, because closing the field in the handler would clear the text and reset would change
  // the title while they are in use. Sending does not close the field by itself.
  const std::string typed = field_.getText();
  const std::string to = title_;
  main_.gameScr().onChatFromMe(typed, to);
}

void ChatTextField::update() {
  if (shown_) field_.update();
}

void ChatTextField::layout() {
  const GameCanvas& c = main_.gameCanvas();
  field_.x = MARGIN;
  // A canvas 320 wide gives 280; one 100 wide would give 60 and is raised to 80.
  field_.width = std::max(80, c.w - 2 * MARGIN);
  field_.height = FIELD_H;
  field_.y = c.h - BOTTOM_GAP - FIELD_H;
}

void ChatTextField::paint(mGraphics& g) {
  if (!shown_) return;
  layout();
  const GameCanvas& c = main_.gameCanvas();
  g.setColor(0x000000, 0.55f);
  // The dark band starts 16 above the field, leaving room for its title, and ends 6 below it: 16 +
  // 22 + 6 = 44.
  g.fillRect(0, field_.y - 16, c.w, FIELD_H + 22);
  field_.paint(g);
  if (field_.getText().empty() && !hint_.empty()) {
    main_.fonts().tahoma_7.drawString(g, hint_, field_.x + 6, field_.y + (FIELD_H - main_.fonts().tahoma_7.getHeight()) / 2,
                                      mFont::LEFT);
  }
}

}  // namespace kvo
