#pragma once
// The game pace the automation hub sets: how much faster than normal the characters run and
// fly, the monsters walk, the camera follows and the logic steps come. At exactly 1 every
// hook returns its input unchanged (and the step count is 1).
#include <cstdint>

namespace kvo {

// A per-frame speed scaled by the pace, with the fraction carried to the next frame. A
// second call in the same frame with the same base repeats the answer, so every user of one
// speed in a frame moves alike.
struct NhipLe {
  float le = 0;         // the carried fraction
  int32_t khung = -1;   // frame of the last call
  int32_t coSoCu = 0;   // its base
  int32_t ketQua = 0;   // its result

  int32_t Nhan(float pace, int32_t base, int32_t frame);
};

class Pace {
 public:
  float pace = 1.0f;
  NhipLe nhipTocDo, nhipBay, nhipQuai;  // walking, flying (mounts), monsters
  float leBuocAnim = 0;                 // carry of the logic steps

  // A character's per-step run speed in frame `frame`.
  int32_t PaceTocDo(int32_t base, int32_t frame) { return scaled(nhipTocDo, base, frame); }
  // A mount's flying speed.
  int32_t PaceBay(int32_t base, int32_t frame) { return scaled(nhipBay, base, frame); }
  // A monster's walking speed.
  int32_t PaceQuai(int32_t base, int32_t frame) { return scaled(nhipQuai, base, frame); }
  // Integer part of v x pace (the camera's speed).
  int32_t PaceNhan(int32_t v) const;
  // How many game-logic steps this fixed step runs: the whole part of the accumulated pace.
  int32_t PaceBuoc();

 private:
  int32_t scaled(NhipLe& nhip, int32_t base, int32_t frame) const {
    return pace == 1.0f ? base : nhip.Nhan(pace, base, frame);
  }
};

}  // namespace kvo
