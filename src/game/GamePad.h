#pragma once
// The on-screen analog stick of touch devices: where it rests and where a touch may grab it
// (by the canvas size), the knob that follows the finger inside the base and stays on its rim
// outside, and the direction sectors that hold and press the same key slots the movement
// keys read. The finger it follows is the canvas's stick touch (StickTouch).
#include <array>
#include <cstdint>

namespace kvo {

class InputBinder;

// The finger the stick follows, in canvas units: the first finger down (the mouse too), which
// a second finger does not take over.
struct StickTouch {
  struct Point {
    int32_t x = 0, y = 0;
  };
  bool down = false;
  int32_t x = 0, y = 0;            // where it is
  int32_t xFirst = 0, yFirst = 0;  // where it went down
  std::array<Point, 4> ring{};     // the last moves, in a ring (slots 0 to 2 read fixed)
  int32_t cursor = 0;
  void press(int32_t px, int32_t py);
  void move(int32_t px, int32_t py);
  void release(int32_t px, int32_t py);
};

// Whole degrees clockwise on the screen (y down): 0 right, 90 down, 180 left, 270 up.
int32_t angleOf(int32_t dx, int32_t dy);
// The smallest whole degree from 0 to 90 whose tangent (times 1024) reaches t.
int32_t atanDegrees(int64_t t);
// Integer square root (floor).
int32_t isqrt(int64_t v);

class GamePad {
 public:
  static constexpr int32_t R = 28;           // base radius
  static constexpr int32_t DEAD_ZONE = 4;    // a finger this near the centre changes nothing
  static constexpr int32_t RIGHT_STRIP = 50; // the fire and target buttons' strip

  // Size class, radius, rest position and grab zone from the canvas size.
  GamePad(int32_t w, int32_t h);

  // One step of the stick while it is on (`analog` != 0); `jumping` is the own character's
  // jump, during which the finger counts as steady.
  void update(const StickTouch& touch, int32_t analog, bool jumping, InputBinder& input);
  // The pointer ring has steadied: no pair of its last moves went more than `distance` both ways.
  bool checkPointerMove(const StickTouch& touch, int32_t analog, bool jumping, int32_t distance) const;
  bool disableCheckDrag(int32_t analog) const { return analog != 0 && isGamePad; }
  // Tap-to-move is refused in the grab zone and in the strip of the fire and target buttons.
  bool disableClickMove(int32_t analog, int32_t px, int32_t py) const;
  // The press point lies in the grab zone (right and bottom are coordinates).
  bool inZone(int32_t x, int32_t y) const { return x >= xZone && x <= wZone && y >= yZone && y <= hZone; }

  int32_t canvasW() const { return canvasW_; }
  int32_t canvasH() const { return canvasH_; }

  int32_t xC = 0, yC = 0, xM = 0, yM = 0, xMLast = 0, yMLast = 0;
  int32_t d = 0, xTemp = 0, yTemp = 0, deltaX = 0, deltaY = 0, angle = 0;
  int64_t delta = 0;
  int32_t xZone = 0, yZone = 0, wZone = 0, hZone = 0;
  bool isGamePad = false;
  bool isSmallGamePad = false, isMediumGamePad = false, isLargeGamePad = false;

 private:
  void rest();
  void placeKnob(const StickTouch& touch);
  void holdSector(InputBinder& input) const;

  int32_t canvasW_ = 0, canvasH_ = 0;
  int32_t restX_ = 0, restY_ = 0;
};

}  // namespace kvo
