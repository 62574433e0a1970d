#pragma once
// The small notice at the top of the screen, with an optional wait spinner (locked form).
#include <cstdint>
#include <optional>
#include <string>

namespace kvo {

class Main;
class mGraphics;

class InfoDlg {
 public:
  explicit InfoDlg(Main& main) : main_(main) {}

  void show(const std::string& title, std::optional<std::string> subtitle, int32_t delay);
  // "Xin chờ" with the spinner.
  void showWait();
  void hide();
  // Counts the delay down; reaching 0 hides the notice.
  void update();
  void paint(mGraphics& g);

  static constexpr int32_t FRAME_W = 150, FRAME_H = 55;
  static constexpr int32_t LOCKED_HIDDEN_DELAY = 4990;

  bool isShow = false;
  std::string title;
  std::optional<std::string> subtitke;
  int32_t delay = 0;
  bool isLock = false;

 private:
  Main& main_;
};

}  // namespace kvo
