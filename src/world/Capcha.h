#pragma once
// The anti-bot question as the server set it (-85): the picture, the offered keys and the
// answer entered so far, and the monster that carries it. While it is open the own
// character attacks no monster and no player, the potion button does nothing, the diagonal
// jumps are refused and typed characters go to the answer: each of those paths asks isOpen().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "world/Mob.h"
#include "world/MobCapcha.h"

namespace kvo {

class Capcha {
 public:
  static constexpr const char* NO_INPUT = "-----";
  // Offered keys beyond this many are dropped: a row of them fits no screen.
  static constexpr size_t MAX_KEYS = 12;

  bool isOpen() const { return mobCapcha != nullptr; }
  // A new question (replacing an open one): its picture (none when it could not be read)
  // and the characters offered as keys, one key per character.
  void open(std::optional<Image> picture, const std::string& keys);
  // The server ends the question: it is over at once, and the monster bursts at its next
  // drawing.
  void close();
  // A character typed or tapped (UTF-8): keyInput keeps the last five, upper-cased; a line
  // feed or no character shows "-".
  void enter(const std::string& ch);
  // The offered key i as the character it sends.
  char16_t keyAt(size_t i) const;
  // The monster is drawn while the question is open and until it has burst.
  bool isShown() const { return isOpen() || mob.explode; }

  std::shared_ptr<Mob> mobCapcha;      // the open marker
  std::vector<std::string> strCapcha;  // the offered keys, one character each (UTF-8)
  std::vector<int32_t> keyCapcha;      // per key: 1 while the finger is on it, -1 otherwise
  std::string keyInput = NO_INPUT;
  std::optional<Image> imgCapcha;
  MobCapcha mob;
};

}  // namespace kvo
