#pragma once
// The timed invitation of the game screen (clan, duel, trade): a text and a yes button
// that count down; nothing runs when the time is up.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/IActionListener.h"

namespace kvo {

class Main;
class mGraphics;
class Command;

class PopUpYesNo : public IActionListener {
 public:
  explicit PopUpYesNo(Main& main) : main_(main) {}

  void setPopUp(const std::string& info, std::shared_ptr<Command> cmdYes,
                std::shared_ptr<Command> cmdNo);
  // One step of the game screen; false once the count has run out (drop the popup then).
  bool update();
  void paint(mGraphics& g);
  // The frame holds canvas point (x, y), edges included.
  bool contains(int32_t x, int32_t y) const;
  void perform(int32_t, const std::any&) override {}

  static constexpr int32_t SHORT_TEXT = 45;  // below this many characters: 15 seconds

  std::shared_ptr<Command> cmdYes, cmdNo;
  std::vector<std::string> info;
  int32_t X = 0, Y = 0, W = 120, H = 0;
  int32_t dem = 0;
  int64_t last = 0, curr = 0;
  int32_t scrollX = 0;  // the text scroller's offset

 private:
  int32_t frameHeight() const;  // taller by the accept line without touch

  Main& main_;
};

}  // namespace kvo
