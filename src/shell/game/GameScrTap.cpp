// A tap on the map becoming the own character's move point: the sides of the map walk to the
// side itself, elsewhere the point is carried to the nearest surface below or above.
#include <algorithm>
#include <cstdlib>

#include "game/FeatureRegistry.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t EDGE_TAP = 48;  // taps this close to a side walk to the side itself

bool isSurface(const TileMap& tm, int32_t x, int32_t y) {
  return tm.tileTypeAt(x, y, TileMap::T_TOP);
}

}  // namespace

void GameScr::checkClickMoveTo(int32_t xClick, int32_t yClick, int32_t /*index*/) {
  // A feature's panel or the chat field keeps the tap.
  const GameCanvas& c = main_.gameCanvas();
  if (main_.features().holdsMapTaps() || c.isChatOpen) return;
  // The stick's zone and the strip of its buttons keep their taps.
  if (gamePad && gamePad->disableClickMove(isAnalog, c.px, c.py)) return;
  const auto me = main_.world().myCharz();
  const TileMap& tm = main_.tileMap();
  me->isAttack = false;
  if (xClick > tm.pxw - EDGE_TAP && xClick < tm.pxw) {
    me->currentMovePoint = MovePoint{tm.pxw, yClick, 0, 0};
    me->hasCurrentMovePoint = true;
    return;
  }
  if (xClick >= 1 && xClick < EDGE_TAP) {
    me->currentMovePoint = MovePoint{0, yClick, 0, 0};
    me->hasCurrentMovePoint = true;
    return;
  }
  clickToX = xClick;
  clickToY = yClick;
  clickOnTileTop = false;
  me->delayFall = 0;
  const int32_t depth = me->canFly && me->cMP > 0 ? 0 : 1000;
  if (clickToY > me->cy && std::abs(clickToX - me->cx) < 12) return;
  for (int32_t k = 0; k < depth + 60 && clickToY + k < tm.pxh - 24; k += 24) {
    if (isSurface(tm, clickToX, clickToY + k)) {
      clickToY = tm.tileYofPixel(clickToY + k);
      clickOnTileTop = true;
      break;
    }
  }
  for (int32_t k = 0; k < depth + 40; k += 24) {
    if (isSurface(tm, clickToX, clickToY - k)) {
      clickToY = tm.tileYofPixel(clickToY - k);
      clickOnTileTop = true;
      break;
    }
  }
  clickMoving = true;
  clickMovingRed = false;
  clickMovingP1 = clickOnTileTop ? std::min(clickToY, yClick) : 30;
  if (!clickOnTileTop && clickToY < me->cy - 50) me->delayFall = 20;
  clickMovingTimeOut = 30;
  main_.mapState().auto_ = 0;
  me->holder = false;
  me->currentMovePoint = MovePoint{clickToX, clickToY, 0, 0};
  me->hasCurrentMovePoint = true;
  me->cdir = clickToX < me->cx ? -1 : 1;
  me->endMovePointCommand = nullptr;
  main_.mapState().isAutoPlay = false;
}

}  // namespace kvo
