#pragma once
// The small monster that carries the anti-bot question's picture beside the own character.
// Positions are relative to the game camera. The game screen draws it and, on every drawing,
// aims it (aim), then moves it a quarter of the way (moveCamera).
#include <cstdint>

namespace kvo {

struct MobCapcha {
  static constexpr int32_t FRAME_SIZE = 40;  // a frame of the sprite sheet, canvas units
  static constexpr int32_t FRAMES = 3;
  static constexpr int32_t LUNGE_DRAWINGS = 5;

  int32_t cmx = 0, cmy = 0;      // position
  int32_t cmtoX = 0, cmtoY = 0;  // target
  int32_t cmdx = 0, cmdy = 0;    // sixteenth-pixel carry
  int32_t cmvx = 0, cmvy = 0;    // last velocity
  bool explode = false;          // burst at the next drawing
  int32_t delay = 0;
  bool isAttack = false;         // lunging at the character
  int32_t tF = 0, f = 0;         // frame timer and frame
  int32_t dir = 1;               // 1 facing right, -1 facing left

  // The target of this drawing for the own character at map (x, y) facing cdir, the camera
  // at (camX, camY): the character itself while lunging (five drawings), otherwise 20 pixels
  // behind it (x only on ticks that are a multiple of 3) and 40 above its feet; then the
  // facing toward it.
  void aim(int32_t x, int32_t y, int32_t cdir, int32_t camX, int32_t camY, int32_t gameTick);
  // A quarter of the way to the target (y, then x), with sixteenth-pixel carry; the frame
  // advances every fifth drawing.
  void moveCamera();
};

}  // namespace kvo
