#pragma once
// The character choice screen: one box per character of the account, "Vào game" enters the
// world with the chosen one, "Trờ ra" goes back to the server screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/mScreen.h"

namespace kvo {

struct PlayerData {
  int32_t playerID = 0;
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  int64_t powpoint = 0;
};

class ChooseCharScr : public mScreen {
 public:
  explicit ChooseCharScr(Main& main);

  static constexpr int32_t ENTER_GAME = 1, GO_BACK = 2;
  static constexpr int32_t BOX_H = 60;
  static constexpr const char* HINT_CHOOSE = "Chạm vào một nhân vật để chọn, rồi bấm \"Vào game\"";
  static constexpr int32_t HINT_FLASH_STEPS = 50;
  static constexpr int32_t FIGURE_X = 18;  // the figure's centre from a box's left edge

  // Boxes for the first len characters of the list the server sent.
  void updateChooseCharacter(int len);
  void switchToMe() override;
  // Ends the waits of the login road (server screen, map loading, login in progress, the
  // wait notice and wait dialog) so a character screen is seen instead of a wait.
  static void endLoginWaits(Main& main);
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void canvasResized() override { layout(); }
  void perform(int32_t idAction, const std::any& p) override;

  std::vector<PlayerData> playerData;
  int32_t focus = -1;
  std::vector<int32_t> cx, cy;
  std::vector<int32_t> rectPanel{0, 0, 0, 0};
  int32_t offsetX = 0, offsetY = 0;
  std::vector<std::shared_ptr<Command>> vc_players;
  int32_t cf = 0;
  int32_t hintFlash = 0;  // steps the hint stands out after "Vào game" with none chosen

 private:
  // The boxes' size and places for the characters in playerData.
  void layout();
};

}  // namespace kvo
