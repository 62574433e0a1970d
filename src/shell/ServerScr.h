#pragma once
// The server picker: one button per server of the chosen group (Vietnamese servers, or the
// others), laid out in a grid; picking one selects it and returns to the server screen, as
// "Trở về" does without a choice.
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/mScreen.h"

namespace kvo {

class ServerScr : public mScreen {
 public:
  explicit ServerScr(Main& main);

  static constexpr int32_t VIET_NAM = 98, GLOBAL = 97, PICK_FOCUSED = 99, PICK_BASE = 100, BACK = 96;
  static constexpr const char* EMPTY_GROUP = "Nhóm này chưa có máy chủ nào";
  static constexpr int32_t wc = 76, w2c = 5;

  void switchToMe() override;
  void sort();
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void canvasResized() override { sort(); }
  void perform(int32_t idAction, const std::any& p) override;

  std::vector<std::shared_ptr<Command>> vecServer;
  int32_t mainSelect = 0;
  int32_t hc = 26;
  int32_t numw = 2, numh = 1;
  int32_t icmd = PICK_BASE;
  std::shared_ptr<Command> cmdGlobal, cmdVietNam, cmdCheck;
  int32_t cmx = 100, cmy = 200;
  bool showsVietnamese = true;  // the group listed

 private:
  void listGroup(bool vietnamese);
  void pick(int index);
};

}  // namespace kvo
