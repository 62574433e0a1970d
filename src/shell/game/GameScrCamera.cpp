// The game screen's view: where the camera starts on a map, and the screen becoming current
// at the end of a map change.
#include "game/FeatureRegistry.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

void GameScr::loadCamera(bool /*fullmScreen*/, int32_t cx, int32_t cy) {
  const GameCanvas& canvas = main_.gameCanvas();
  const TileMap& tm = main_.tileMap();
  gW = canvas.w;
  gH = canvas.h;
  disXC = gW < 201 ? 30 : 40;
  gW2 = gW / 2;
  gH2 = gH / 2;
  gW3 = gW / 3;
  gH3 = gH / 3;
  gW6 = gW / 6;
  gH6 = gH / 6;
  gW23 = gW * 2 / 3;
  gH23 = gH * 2 / 3;
  gssw = gW / tm.size + 2;
  gssh = gH / tm.size + 2;
  cmxLim = (tm.tmw - 1) * tm.size - gW;
  cmyLim = (tm.tmh - 1) * tm.size - gH;
  const auto me = main_.world().myCharz();
  const bool onMe = cx == -1 && cy == -1;
  const int32_t x = onMe ? me->cx : cx;
  const int32_t y = onMe ? me->cy : cy;
  cmx = cmtoX = x - gW2 + me->cdir * gW6;
  cmy = cmtoY = y - gH23;
  // Lower bound first: on a map narrower than the view the upper bound wins, as the limits
  // of the scrolling step do.
  if (cmx < 24) cmx = cmtoX = 24;
  if (cmx > cmxLim) cmx = cmtoX = cmxLim;
  if (cmy < 0) cmy = cmtoY = 0;
  if (cmy > cmyLim) cmy = cmtoY = cmyLim;
  setSkillBarPosition();
}

void GameScr::unLoad() {
  main_.mapState().canAutoPlay = false;
  main_.features().publish(event::GameScreenLeft{});
}

void GameScr::canvasResized() { loadCamera(false, -1, -1); }

void GameScr::switchToMe() {
  mScreen::switchToMe();
  // The stock auto-play acts only while the game screen is current.
  main_.mapState().canAutoPlay = true;
  if (main_.world().isLoadingMap) {
    main_.world().isLoadingMap = false;
    main_.service().finishLoadMap();
  }
}

}  // namespace kvo
