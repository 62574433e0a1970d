#pragma once
// What the hunting features show on the game screen while a massacre or the go-back point is
// on: a box of lines (the listed monster kinds, the player massacre, the pick-up modes, the
// other switches, the go-back point, the current target) and a marker on the target.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/PickMobController.h"

namespace kvo {

class mGraphics;

struct HuntOverlayView {
  const HuntSettings& settings;
  bool isGoBack = false;
  std::string goBackMapName;
  int32_t zoneGoback = 0, xGoback = 0, yGoback = 0;
  std::function<std::string(int32_t)> mobName;  // a monster kind's name by template id
  std::string target;                           // the focused target's name and HP, "" none
};

class HuntOverlay {
 public:
  // The left column under the variant switch button; the players-in-map list goes below it.
  static constexpr int LEFT = 5, TOP = 78, LINE_H = 10, PAD = 4, TEXT_SIZE = 7, MAX_TEXT_W = 160;
  static constexpr const char* TITLE = "Săn quái";
  // The overlay is up while one of these runs.
  static bool shown(const HuntSettings& s, bool isGoBack) { return s.tanSat || s.tsPlayer || isGoBack; }
  // The lines under the title, in the order drawn.
  static std::vector<std::string> lines(const HuntOverlayView& v);
  // The box with the title and the lines, its top-left at (x, y); each line's width measured
  // by `width` (cut with "..." past MAX_TEXT_W). Returns the box's bottom.
  static int paint(mGraphics& g, int x, int y, const std::vector<std::string>& lines,
                    const std::function<int(const std::string&)>& width);
  // The marker around a target standing at (x, y) on the screen.
  static void paintTarget(mGraphics& g, int x, int y);
};

}  // namespace kvo
