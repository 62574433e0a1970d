// The anti-bot question on the game screen: typed answers and the row of touch keys (key
// pass), the monster that follows the own character with the picture and the input above
// it, the keys and the burst (drawing). The question itself is MapState::capcha.
#include <algorithm>

#include "game/Actions.h"
#include "platform/mGraphics.h"
#include "shell/CanvasLayer.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t KEY_ROW_ABOVE_BOTTOM = 40;  // the touch keys' row starts this far up
// With disXC at 30 the touch band runs from h-40 to h-10 and this is its exact middle. With disXC
// at 40 the band reaches the bottom edge and the keys sit 5 pixels above its middle.
constexpr int32_t KEY_CENTRE_ABOVE_BOTTOM = 25;
constexpr int32_t BURST_DRAWINGS = 10;
constexpr int32_t PICTURE_SCALE = 4;  // the server draws its picture at four pixels a unit
constexpr const char* SPRITE = "/mainImage/myTexture2dmobCapcha.png";

}  // namespace

// True means the touch keys are covered or not in use; updateKeyTouchCapcha then returns before it
// changes any key mark or answers.
bool GameScr::isNotPaintTouchControl() const {
  const GameCanvas& c = main_.gameCanvas();
  if (!c.isTouchControl || !c.isTouch) return true;
  return c.isChatOpen || c.infoDlg.isShow || c.currentDialog != nullptr || shown(c.currChatPopup) ||
         shown(c.menu) || shown(c.panel);
}

// Sends one character per call. It has to run before fightKeys in a step, because fightKeys zeroes
// keyAsciiPress even while a question is open. Zeroing it here keeps one key press from being sent
// twice.
void GameScr::typedAnswer() {
  GameCanvas& c = main_.gameCanvas();
  if (!main_.mapState().capcha.isOpen() || c.keyAsciiPress == 0) return;
  main_.actions().answerAntiBot(std::string(1, static_cast<char>(c.keyAsciiPress)));
  c.keyAsciiPress = 0;
}

// Centres the row: with w 320, disXC 40 and five keys it starts at (320 - 200) / 2 = 60. The touch
// test and the drawing both use this value, so a tap lands on the key seen there.
int32_t GameScr::capchaKeysLeft() const {
  const auto n = static_cast<int32_t>(main_.mapState().capcha.strCapcha.size());
  return (main_.gameCanvas().w - disXC * n) / 2;
}

void GameScr::updateKeyTouchCapcha() {
  if (isNotPaintTouchControl()) return;
  GameCanvas& c = main_.gameCanvas();
  Capcha& capcha = main_.mapState().capcha;
  const auto n = static_cast<int32_t>(capcha.strCapcha.size());
  const int32_t x0 = capchaKeysLeft();
  const bool onRow = c.isTouchControl && c.isPointerHoldIn(x0, c.h - KEY_ROW_ABOVE_BOTTOM, n * disXC, disXC);
  // With x0 at 60 and disXC at 40, a pointer at 150 gives key 2. Off the row, -1 matches no index,
  // so the loop marks every key as released.
  const int32_t under = onRow ? (c.px - x0) / disXC : -1;
  for (int32_t i = 0; i < n; ++i) {
    // keyCapcha is indexed without a check, so it must hold at least as many entries as strCapcha.
    capcha.keyCapcha[static_cast<size_t>(i)] = -1;
    if (i != under) continue;
    capcha.keyCapcha[static_cast<size_t>(i)] = 1;
    // Holding a key only lights it; the answer goes out on release, so sliding to another key
    // first changes the choice.
    if (c.isPointerClick && c.isPointerJustRelease) main_.actions().answerAntiBot(capcha.strCapcha[static_cast<size_t>(i)]);
  }
}

// The row is at least five keys wide, and as wide as the keys offered: a tap on any key
// enters it and does not walk.
bool GameScr::checkClickToCapcha() const {
  const Capcha& capcha = main_.mapState().capcha;
  if (!capcha.isOpen()) return false;
  const GameCanvas& c = main_.gameCanvas();
  // With three keys of 40 the width is 200 instead of 120, so a tap up to 40 pixels beside the
  // outer keys still counts as on the row.
  const int32_t width = std::max<int32_t>(5, static_cast<int32_t>(capcha.strCapcha.size())) * disXC;
  return c.isPointerHoldIn((c.w - width) / 2, c.h - KEY_ROW_ABOVE_BOTTOM, width, disXC);
}

void GameScr::paintSelectedSkill(mGraphics& g) {
  if (main_.mapState().capcha.isShown()) {
    paintCapcha(g);
    return;
  }
  paintTouchControls(g);
}

void GameScr::paintCapcha(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  Capcha& capcha = main_.mapState().capcha;
  MobCapcha& mob = capcha.mob;
  const auto me = main_.world().myCharz();
  // The monster's cmx and cmy are screen positions, while the character's are map positions, so
  // the camera is passed along.
  mob.aim(me->cx, me->cy, me->cdir, cmx, cmy, c.gameTick);

  if (capcha.imgCapcha && !capcha.imgCapcha->empty()) {
    // A picture of 200 by 80 becomes 50 by 20 and spans 50 to 30 pixels above mob.cmy, directly
    // under the input box.
    const int w = capcha.imgCapcha->getWidth() / PICTURE_SCALE, h = capcha.imgCapcha->getHeight() / PICTURE_SCALE;
    g.drawImageScaled(*capcha.imgCapcha, mob.cmx - w / 2, mob.cmy - 40 - h / 2, w, h);
  }
  g.setColor(0xFFFFFF);
  g.fillRoundRect(mob.cmx - 25, mob.cmy - 70, 50, 20, 6, 6);
  g.setColor(0x3A2408);
  g.drawRoundRect(mob.cmx - 25, mob.cmy - 70, 50, 20, 6, 6);
  main_.fonts().tahoma_7b_dark.drawString(g, capcha.keyInput, mob.cmx, mob.cmy - 65, mFont::CENTER);

  if (mob.explode) {
    // Cleared at once so that one explosion starts one burst.
    mob.explode = false;
    // Adding the camera turns the screen position into a map position, so the burst stays at its
    // place on the map when the view scrolls.
    burst_ = Burst{mob.cmx + cmx, mob.cmy + cmy, BURST_DRAWINGS};
    mob.cmtoX = -cmx;
    mob.cmtoY = -cmy;
  }

  auto sprite = spriteCache.find(SPRITE);
  // A load that gave no picture is cached as well, so the file is not tried again on each paint
  // and the plain ellipse below stands in.
  if (sprite == spriteCache.end()) sprite = spriteCache.emplace(SPRITE, main_.gameCanvas().loadImage(SPRITE)).first;
  const int32_t y = mob.cmy + 3 + (c.gameTick % 10 > 5 ? 1 : 0);
  constexpr int32_t size = MobCapcha::FRAME_SIZE;
  if (sprite->second && !sprite->second->empty()) {
    // The frames lie one below the other in the sheet, so frame mob.f starts at mob.f * size.
    g.drawRegion(*sprite->second, 0, mob.f * size, size, size, mob.dir == 1 ? Transform::NONE : Transform::MIRROR,
                 mob.cmx, y, Anchor::HCENTER | Anchor::VCENTER);
  } else {
    g.setColor(0x8040C0);
    g.fillArc(mob.cmx - 14, y - 12, 28, 24, 0, 360);
  }
  mob.moveCamera();

  if (!capcha.isOpen() || shown(c.menu) || shown(c.panel) || shown(c.currChatPopup) || !c.isTouch) return;
  const int32_t x0 = capchaKeysLeft();
  for (size_t i = 0; i < capcha.strCapcha.size(); ++i) {
    const bool pressed = capcha.keyCapcha[i] != -1;
    const int32_t x = x0 + static_cast<int32_t>(i) * disXC + disXC / 2, yKey = c.h - KEY_CENTRE_ABOVE_BOTTOM;
    const std::optional<Image>& art = pressed ? c.imgNutF : c.imgNut;
    if (art) {
      g.drawImage(*art, x, yKey, Anchor::HCENTER | Anchor::VCENTER);
    } else {
      g.setColor(pressed ? 0xD9B978 : 0xF3DFB0);
      g.fillArc(x - 15, yKey - 15, 30, 30, 0, 360);
    }
    const mFont& font = pressed ? main_.fonts().tahoma_7b_green : main_.fonts().tahoma_7b_dark;
    font.drawString(g, capcha.strCapcha[i], x, yKey - font.getHeight() / 2, mFont::CENTER);
  }
}

// Lasts a number of paints, not a span of time. It draws at map positions, so g must already be
// shifted by the camera.
void GameScr::paintBurst(mGraphics& g) {
  if (burst_.drawingsLeft <= 0) return;
  // The decrement comes after the read: the first paint has grown 0 and fade 1.0, the tenth has
  // grown 9 and fade 0.1.
  const int32_t grown = BURST_DRAWINGS - burst_.drawingsLeft--;
  const float fade = static_cast<float>(burst_.drawingsLeft + 1) / BURST_DRAWINGS;
  for (int ring = 0; ring < 3; ++ring) {
    // The first paint gives radii 6, 1 and -4, the last being skipped; the tenth gives 42, 37 and
    // 32. Larger rings come first so the smaller ones stay visible on top.
    const int32_t r = 6 + grown * 4 - ring * 5;
    if (r <= 0) continue;
    g.setColor(ring % 2 == 0 ? 0xFFB020 : 0xFFF060, fade);
    g.fillArc(burst_.x - r, burst_.y - r, 2 * r, 2 * r, 0, 360);
  }
}

}  // namespace kvo
