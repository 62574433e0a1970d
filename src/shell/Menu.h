#pragma once
// The pop-up menu of a variant: a row of entries above the command bar, each a command whose
// caption may take several lines ("Đăng ký\ntài khoản\nmới"). While it shows it takes the
// keys and taps: left and right (or up and down) move the focus, fire or a tap chooses, the
// right soft key, Esc or a tap beside it closes it; no key reaches what lies below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/CanvasLayer.h"

namespace kvo {

class Main;
class Command;

class Menu : public CanvasLayer {
 public:
  explicit Menu(Main& main) : main_(main) {}

  // Shows the entries with `focus` focused, under `title` when one is given.
  void startAt(std::vector<std::shared_ptr<Command>> items, int focus = 0, std::string title = {});
  void close() { showMenu = false; }

  bool isShown() const override { return showMenu; }
  void update() override;
  bool keyPress(int32_t keyCode) override;
  void paint(mGraphics& g) override;

  bool showMenu = false;
  std::vector<std::shared_ptr<Command>> menuItems;
  std::string title;
  int32_t menuSelectedItem = 0;

  static constexpr int32_t GAP = 6, PAD = 8, MIN_W = 56;

 private:
  void layout();
  void choose(size_t index);

  Main& main_;
};

}  // namespace kvo
