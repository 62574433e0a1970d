#include "world/Capcha.h"

#include <cctype>

#include "platform/base/Text.h"

namespace kvo {

namespace {

// The code point of one whole UTF-8 character.
char32_t codePointOf(const std::string& ch) {
  const auto lead = static_cast<uint8_t>(ch[0]);
  if (ch.size() == 1) return lead;
  char32_t cp = lead & (0x7F >> ch.size());
  for (size_t i = 1; i < ch.size(); ++i) cp = (cp << 6) | (static_cast<uint8_t>(ch[i]) & 0x3F);
  return cp;
}

}  // namespace

void Capcha::open(std::optional<Image> picture, const std::string& keys) {
  imgCapcha = std::move(picture);
  keyInput = NO_INPUT;
  strCapcha.clear();
  for (std::string rest = keys; !rest.empty() && strCapcha.size() < MAX_KEYS;) {
    std::string ch = Utf8Chars::prefix(rest, 1);
    if (ch.empty()) break;
    rest.erase(0, ch.size());
    strCapcha.push_back(std::move(ch));
  }
  keyCapcha.assign(strCapcha.size(), -1);
  mobCapcha = std::make_shared<Mob>();
  // What a question that ended unseen left behind is not this one's.
  mob.explode = mob.isAttack = false;
  mob.delay = 0;
}

void Capcha::close() {
  if (!isOpen()) return;
  mobCapcha.reset();
  mob.explode = true;
}

void Capcha::enter(const std::string& ch) {
  const std::string shown = ch.empty() || ch == "\n" ? "-" : ch;
  std::string input = keyInput.substr(Utf8Chars::prefix(keyInput, 1).size()) + shown;
  // Letters of other scripts keep their case: only ASCII bytes are below 0x80 in UTF-8.
  for (char& c : input)
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  keyInput = std::move(input);
}

char16_t Capcha::keyAt(size_t i) const {
  if (i >= strCapcha.size()) return 0;
  return static_cast<char16_t>(codePointOf(strCapcha[i]));
}

}  // namespace kvo
