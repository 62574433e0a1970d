/*
 * Turns a finger drag into held direction actions for the on-screen stick. StickTouch records
 * where the finger went down, where it is now and its recent moves. Each update anchors the
 * stick's centre at the press point, measures the offset from it, places the knob, and presses the
 * actions of the angle's sector through InputBinder. Lifting the finger returns the stick to its
 * rest position and releases the input. The trigonometry runs on whole degrees and integers scaled
 * by 1024.
 */
#include "game/GamePad.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/InputBinder.h"

namespace kvo {

namespace {

constexpr int32_t SMALL_MAX_W = 299, MEDIUM_MAX_W = 380;
constexpr int32_t REST_X = 45, REST_ABOVE_BOTTOM_LARGE = 45, REST_ABOVE_BOTTOM = 90;
constexpr int32_t ZONE_BOTTOM_MARGIN = 80, LARGE_ZONE_MARGIN = 20;
constexpr int32_t STEADY_DISTANCE = 2;

// 1024 x tan of each whole degree from the sines of 0 to 90 (1024 scale); 90 is unbounded.
const std::array<int64_t, 91>& tangents() {
  static const std::array<int64_t, 91> table = [] {
    std::array<int32_t, 91> sinz{};
    for (int a = 0; a <= 90; ++a) sinz[static_cast<size_t>(a)] = static_cast<int32_t>(std::lround(1024 * std::sin(a * M_PI / 180)));
    std::array<int64_t, 91> tanz{};
    // Each entry is sin(a) / sin(90 - a), so 45 degrees gives exactly 1024. The loop stops before
    // 90, where the divisor sin(0) would be zero.
    for (int a = 0; a < 90; ++a)
      tanz[static_cast<size_t>(a)] = 1024LL * sinz[static_cast<size_t>(a)] / sinz[static_cast<size_t>(90 - a)];
    tanz[90] = std::numeric_limits<int32_t>::max();
    return tanz;
  }();
  return table;
}

}  // namespace

void StickTouch::press(int32_t px, int32_t py) {
  down = true;
  x = xFirst = px;
  y = yFirst = py;
}

void StickTouch::move(int32_t px, int32_t py) {
  x = px;
  y = py;
  // The cursor names the slot to write next, so once the ring is full each move replaces the
  // oldest one.
  ring[static_cast<size_t>(cursor)] = {px, py};
  cursor = (cursor + 1) % static_cast<int32_t>(ring.size());
}

void StickTouch::release(int32_t px, int32_t py) {
  down = false;
  x = px;
  y = py;
}

int32_t atanDegrees(int64_t t) {
  const auto& tanz = tangents();
  for (int32_t a = 0; a <= 90; ++a)
    if (tanz[static_cast<size_t>(a)] >= t) return a;
  return 90;
}

int32_t angleOf(int32_t dx, int32_t dy) {
  if (dx == 0) return dy > 0 ? 90 : 270;
  // The quotient ignores signs and the quadrant is restored below: dx = -10, dy = 10 gives 1024,
  // hence 45, hence 180 - 45 = 135.
  const int32_t a = atanDegrees(std::llabs(static_cast<int64_t>(dy) * 1024 / dx));
  if (dx < 0 && dy >= 0) return 180 - a;
  if (dx < 0) return 180 + a;
  if (dy < 0) return 360 - a;
  return a;
}

int32_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  // The floating-point root can be off by rounding for large values; the two loops correct it to
  // the exact floor.
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<int32_t>(r);
}

GamePad::GamePad(int32_t w, int32_t h) : canvasW_(w), canvasH_(h) {
  isSmallGamePad = w <= SMALL_MAX_W;
  isMediumGamePad = w > SMALL_MAX_W && w <= MEDIUM_MAX_W;
  isLargeGamePad = w > MEDIUM_MAX_W;
  const int32_t hw = w / 2, hh = h / 2;
  xZone = 0;
  yZone = hh / 2;
  if (isLargeGamePad) {
    // With xZone at 0 this is also the zone's right edge: a 480 wide canvas gives 3 * 60 - 20 =
    // 160.
    wZone = 3 * (hw / 4) - LARGE_ZONE_MARGIN;
    hZone = h;
  } else {
    wZone = hw;
    hZone = h - ZONE_BOTTOM_MARGIN;
  }
  restX_ = REST_X;
  restY_ = h - (isLargeGamePad ? REST_ABOVE_BOTTOM_LARGE : REST_ABOVE_BOTTOM);
  rest();
}

void GamePad::rest() {
  xC = xM = restX_;
  yC = yM = restY_;
  isGamePad = false;
}

void GamePad::update(const StickTouch& touch, int32_t analog, bool jumping, InputBinder& input) {
  if (analog == 0) return;
  if (!touch.down) {
    rest();
    input.releaseAll();
    return;
  }
  xTemp = touch.xFirst;
  yTemp = touch.yFirst;
  // A touch that began outside the zone never moves the stick.
  if (!inZone(xTemp, yTemp)) return;
  // The centre is taken only on the first step of a touch; later steps measure from it until
  // rest() clears isGamePad.
  if (!isGamePad) {
    xC = xM = xTemp;
    yC = yM = yTemp;
  }
  isGamePad = true;
  deltaX = touch.x - xC;
  deltaY = touch.y - yC;
  delta = static_cast<int64_t>(deltaX) * deltaX + static_cast<int64_t>(deltaY) * deltaY;
  d = isqrt(delta);
  // Near the centre the slots of the last step stay held.
  if (std::abs(deltaX) <= DEAD_ZONE && std::abs(deltaY) <= DEAD_ZONE) return;
  angle = angleOf(deltaX, deltaY);
  placeKnob(touch);
  // Releasing before the new sector is pressed keeps a direction the finger has left from staying
  // held.
  input.releaseAll();
  // A finger that slides diagonally sets no direction until it steadies.
  if (!checkPointerMove(touch, analog, jumping, STEADY_DISTANCE)) {
    input.releaseAll();
    return;
  }
  holdSector(input);
}

void GamePad::placeKnob(const StickTouch& touch) {
  auto inBase = [&](int32_t x, int32_t y) { return x >= xC - R && x <= xC + R && y >= yC - R && y <= yC + R; };
  if (inBase(touch.x, touch.y)) {
    xM = touch.x;
    yM = touch.y;
    return;
  }
  if (d != 0) {
    // Scales the offset to length R: (60, 80) has d = 100 and puts the knob at (16, 22) from the
    // centre.
    const int32_t x = xC + deltaX * R / d, y = yC + deltaY * R / d;
    if (inBase(x, y)) {
      xM = xMLast = x;
      yM = yMLast = y;
      return;
    }
  }
  xM = xMLast;
  yM = yMLast;
}

void GamePad::holdSector(InputBinder& input) const {
  auto hold = [&](InputAction a) { input.press(a); };
  // This branch takes 41 to 69 first, so Down below gets only 70 to 110. Angles of 340 and more
  // wrap round to Right.
  if (angle <= 20 || (angle >= 41 && angle <= 69) || angle >= 340) {
    hold(InputAction::Right);
  } else if (angle <= 40) {
    // the lower right diagonal holds nothing
  } else if (angle <= 110) {
    hold(InputAction::Down);
  } else if (angle <= 200) {
    hold(InputAction::Left);
  } else if (angle <= 249) {
    hold(InputAction::Up);
    hold(InputAction::Left);
  } else if (angle <= 290) {
    hold(InputAction::Up);
  } else {
    hold(InputAction::Up);
    hold(InputAction::Right);
  }
}

bool GamePad::checkPointerMove(const StickTouch& touch, int32_t analog, bool jumping, int32_t distance) const {
  if (analog == 0) return false;
  if (jumping) return true;
  auto unsteady = [&](size_t a, size_t b) {
    // Both axes must exceed the distance: with 2, a move of (3, 3) is unsteady, while (10, 0)
    // still counts as steady.
    return std::abs(touch.ring[a].x - touch.ring[b].x) > distance && std::abs(touch.ring[a].y - touch.ring[b].y) > distance;
  };
  return !unsteady(2, 1) && !unsteady(1, 0);
}

bool GamePad::disableClickMove(int32_t analog, int32_t px, int32_t py) const {
  if (analog == 0) return false;
  return inZone(px, py) || px >= canvasW_ - RIGHT_STRIP;
}

}  // namespace kvo
