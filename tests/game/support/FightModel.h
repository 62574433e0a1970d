#pragma once
// For the fighting tests on a model and an outbox: a game screen stand-in that records the
// dialogs and menus it is asked for, and a flat map 40 tiles wide whose ground's top is at
// y = 240.
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameUi.h"
#include "protocol/support/HandlerHarness.h"

namespace kvo::test {

inline constexpr int32_t GROUND = 240;

class RecordingUi : public GameUi {
 public:
  void startWaitDlg() override {}
  void clearKeyHold() override {}
  void clearKeyPressed() override {}
  void walkEnded() override {}
  MapView view() const override { return {0, 0, 1000, 300}; }
  void showOk(const std::string& text) override { oks.push_back(text); }
  void showMenu(GameMenu m) override { menus.push_back(std::move(m)); }
  bool inputBusy() const override { return false; }
  bool yesNoShown() const override { return false; }
  bool isTouch() const override { return false; }
  void markObject(int32_t, int32_t) override {}
  std::vector<std::string> oks;
  std::vector<GameMenu> menus;
};

// An ordinary map (id 1) of 40 x 16 tiles, a surface along row 10.
inline void flatMap(dispatch::Harness& v) {
  v.tileMap.setGrid(40, 16, std::vector<uint8_t>(40 * 16, 0));
  for (int x = 0; x < 40; ++x) v.tileMap.types[static_cast<size_t>(10 * 40 + x)] = TileMap::T_TOP;
  v.tileMap.mapID = 1;
}

}  // namespace kvo::test
