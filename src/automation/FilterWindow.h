#pragma once
// The filter list's window over the game screen: a frame that is moved by its top strip and
// resized by its bottom-right corner (both kept inside the screen), a scrolling list of the
// filtered items with a "Xóa" button each, the automatic mode's switch under its bottom-right
// corner and a close box. It only tracks the pointer and says what was asked; the hub edits
// the list and the switch and tells the player.
#include <cstdint>
#include <string>
#include <vector>

#include "automation/HubHost.h"
#include "automation/ItemAuto.h"

namespace kvo {

class mGraphics;

class FilterWindow {
 public:
  static constexpr int MIN_W = 180, MIN_H = 120, START_W = 200, START_H = 170, START_Y = 15;
  static constexpr int MOVE_STRIP_H = 30, GRIP = 40;
  static constexpr int LIST_TOP = 35, LIST_BOTTOM_GAP = 10, ROW_H = 25, BAND_H = 23, MAX_ITEMS_VISIBLE = 10;
  static constexpr int CLOSE_SIZE = 16, CLOSE_RIGHT = 21, CLOSE_TOP = 5;
  static constexpr int SWITCH_W = 80, SWITCH_H = 20, SWITCH_GAP = 5;
  static constexpr int REMOVE_W = 35, REMOVE_H = 18, REMOVE_RIGHT = 45, REMOVE_TOP = 3;
  static constexpr int SCROLL_BAR_W = 4;

  // What a pointer step asked for.
  struct Outcome {
    bool handled = false;  // the press or tap was the window's: the game screen must not get it
    bool close = false;
    bool flipAuto = false;
    int remove = -1;       // the record whose "Xóa" was tapped
  };

  // The first opening puts the window a third of the way across a screen that wide; later
  // ones keep it where the player left it.
  void place(int32_t screenW);
  // One step of the pointer over a screen of that size with that many records.
  Outcome input(const HubPointer& p, int32_t screenW, int32_t screenH, int records);
  // The frame, the list and the switch.
  void paint(mGraphics& g, const std::vector<ItemAutoFilter>& list, bool autoOn) const;
  // Closed: the list starts at its top next time.
  void closed() { scrollY = 0; }

  int32_t panelX = 0, panelY = START_Y, panelW = START_W, panelH = START_H;
  int32_t scrollY = 0;

 private:
  enum class Drag { None, Move, Resize, Scroll };
  struct Box {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  Box frame() const { return {panelX, panelY, panelW, panelH}; }
  Box listArea() const { return {panelX, panelY + LIST_TOP, panelW, panelH - LIST_TOP - LIST_BOTTOM_GAP}; }
  Box closeBox() const { return {panelX + panelW - CLOSE_RIGHT, panelY + CLOSE_TOP, CLOSE_SIZE, CLOSE_SIZE}; }
  Box switchBox() const { return {panelX + panelW - SWITCH_W, panelY + panelH + SWITCH_GAP, SWITCH_W, SWITCH_H}; }
  Box removeBox(int record) const {
    return {panelX + panelW - REMOVE_RIGHT, rowY(record) + REMOVE_TOP, REMOVE_W, REMOVE_H};
  }
  int rowY(int record) const { return panelY + LIST_TOP + ROW_H * record - scrollY; }
  int maxScroll(int records) const;
  void dragTo(const HubPointer& p, int32_t screenW, int32_t screenH, int records);
  Outcome tap(const HubPointer& p, int records) const;

  bool placed_ = false;
  Drag drag_ = Drag::None;
  int startX_ = 0, startY_ = 0;  // the pointer where the drag began
  int fromX_ = 0, fromY_ = 0, fromW_ = 0, fromH_ = 0, fromScroll_ = 0;
};

}  // namespace kvo
