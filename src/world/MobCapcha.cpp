#include "world/MobCapcha.h"

namespace kvo {

namespace {

void approach(int32_t& position, int32_t target, int32_t& carry, int32_t& velocity) {
  if (position == target) return;
  velocity = (target - position) * 4;
  carry += velocity;
  position += carry >> 4;
  carry &= 15;
}

}  // namespace

void MobCapcha::aim(int32_t x, int32_t y, int32_t cdir, int32_t camX, int32_t camY, int32_t gameTick) {
  if (isAttack) {
    if (++delay >= LUNGE_DRAWINGS) {
      isAttack = false;
      delay = 0;
    }
    cmtoX = x - camX;
    cmtoY = y - camY;
  } else {
    if (gameTick % 3 == 0) cmtoX = x - camX + (cdir == 1 ? -20 : 20);
    cmtoY = y - camY - 40;
  }
  dir = cmx <= x - camX ? 1 : -1;
}

void MobCapcha::moveCamera() {
  approach(cmy, cmtoY, cmdy, cmvy);
  approach(cmx, cmtoX, cmdx, cmvx);
  if (++tF >= 5) {
    tF = 0;
    if (++f >= FRAMES) f = 0;
  }
}

}  // namespace kvo
