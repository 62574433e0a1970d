#pragma once
// The one message dialog of a variant, reused by every start...Dlg of the canvas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/Dialog.h"

namespace kvo {

class MsgDlg : public Dialog {
 public:
  // The side margin follows the canvas width.
  MsgDlg(Main& main, int canvasWidth);
  // The canvas changed size: margin, lines and buttons follow.
  void canvasResized();

  void setInfo(const std::string& info, std::shared_ptr<Command> left,
               std::shared_ptr<Command> center, std::shared_ptr<Command> right);
  // Re-splits the text and recomputes the height only.
  void setInfo(const std::string& info);
  void show() override;
  // "Xin chờ" with no commands, closing by itself after 5 s.
  void pleasewait();

  void paint(mGraphics& g) override;
  void update() override;

  static constexpr int32_t BASE_HEIGHT = 80;
  // The box ends this far above the canvas bottom, clear of the screen's command bar; its
  // button row adds the button height and this padding to the text's height h.
  static constexpr int32_t BOX_BOTTOM_GAP = 38, BUTTON_ROW_PAD = 12;
  static constexpr int64_t PLEASEWAIT_MS = 5000;

  std::vector<std::string> info;
  bool isWait = false;
  int32_t h = BASE_HEIGHT;
  int32_t padLeft = 35;
  int64_t time = -1;

 private:
  void placeCommandsForTouch();
  bool hasButtonRow() const;
  int boxHeight() const;
  int lineWidth() const;
  static int32_t padFor(int canvasWidth);

  std::string text_;  // as given, for splitting again
};

}  // namespace kvo
