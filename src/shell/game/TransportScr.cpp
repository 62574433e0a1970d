/*
 * Animates a ride across a star field and asks the server for the arrival once per ride. show
 * stores the duration and kind, then switchToMe resets the ride and, for a ship whose player has
 * gems, offers the speed-up command. update turns the elapsed seconds or a steady push into
 * currSpeed, which despite its name is the offset paint adds to cmx, and calls transportNow when
 * it passes half the width plus 30. The speed-up opens a dialog whose answers come back through
 * perform, where yes sets isSpeed.
 */
#include "shell/game/TransportScr.h"

#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "text/mResources.h"
#include "world/World.h"

namespace kvo {

namespace {

// Far enough left that the widest star, 18 px, has left the screen before it wraps.
constexpr int STAR_WRAP_X = -21;
constexpr int MAX_STAR_SPEED = 25, MAX_STAR_SPEED_FAST = 80;
constexpr int SHIP_W = 72, SHIP_H = 95, SUB_W = 144, SUB_H = 79;

bool hasGems(const Char& me) { return me.luong + me.luongKhoa > 0; }

}  // namespace

TransportScr::TransportScr(Main& main) : mScreen(main) {
  // Star positions are drawn once; the screen size is only known later, so they are spread
  // over a generous canvas and wrapped by the drawing.
  std::minstd_rand rng(std::random_device{}());
  for (int i = 0; i < N_STARS; ++i) {
    posX[i] = static_cast<int32_t>(rng() % 1024);
    posY[i] = static_cast<int32_t>(rng() % 600);
    posX2[i] = static_cast<int32_t>(rng() % 1024);
    posY2[i] = static_cast<int32_t>(rng() % 600);
  }
}

void TransportScr::show(int16_t seconds, int8_t kind) {
  maxTime = seconds;
  type = kind;
  time = 0;
  last = curr = mSystem::currentTimeMillis();
  switchToMe();
}

void TransportScr::switchToMe() {
  isSpeed = transNow = false;
  currSpeed = 0;
  center.reset();
  if (type == TYPE_SHIP && hasGems(*main_.world().myCharz()))
    center = std::make_shared<Command>(main_, main_.resources().faster, this, ACTION_FASTER);
  mScreen::switchToMe();
}

void TransportScr::update() {
  const int w = main_.gameCanvas().w;
  if (type != TYPE_SHIP) {
    currSpeed += 2;
  } else if (!isSpeed) {
    // With w = 800 and maxTime = 10 the offset is 200 after 5 seconds and 400 after 10, so the
    // threshold of 430 is passed at second 11. Zero avoids the division and holds the ship still;
    // -1 moves it left, so without the speed-up neither reaches the threshold.
    if (maxTime == 0)
      currSpeed = 0;
    else if (maxTime == -1)
      currSpeed = -time * (w / 2);
    else
      currSpeed = time * (w / 2) / maxTime;
  }
  main_.controller().isStopReadMessage = false;
  // The ship closes an eighth of its distance to the middle per update: from 0 with w = 800 the
  // first step is 50. The submarine's base stays at the left edge.
  cmx = type == TYPE_SUBMARINE ? 0 : (cmx + (cmx + (cmx + w / 2) / 2) / 2) / 2;
  moveStars();
  if (++tick_ % 3 == 0) speed = std::min(speed + (isSpeed ? 2 : 1), isSpeed ? MAX_STAR_SPEED_FAST : MAX_STAR_SPEED);
  curr = mSystem::currentTimeMillis();
  if (curr - last >= 1000) {
    // Adding 1000 instead of copying curr keeps the remainder, so the seconds do not drift; after
    // a long pause each update catches up one second.
    last += 1000;
    ++time;
  }
  if (isSpeed) currSpeed += 3;
  if (!transNow && currSpeed >= w / 2 + 30) {
    transNow = true;
    main_.service().transportNow();
  }
}

void TransportScr::moveStars() {
  const int w = main_.gameCanvas().w;
  for (int i = 0; i < N_STARS; ++i) {
    posX[i] -= speed / 2;
    if (posX[i] <= STAR_WRAP_X) posX[i] = w;
    posX2[i] -= speed;
    if (posX2[i] <= STAR_WRAP_X) posX2[i] = w;
  }
}

void TransportScr::loadImages() {
  if (imagesTried_) return;
  // Set before loading, so a missing picture is not looked for again on each frame.
  imagesTried_ = true;
  ship_ = main_.gameCanvas().loadImage("/mainImage/myTexture2dfutherShip.png");
  taungam_ = main_.gameCanvas().loadImage("/mainImage/taungam.png");
}

void TransportScr::paintStars(mGraphics& g, const std::array<int32_t, N_STARS>& xs,
                              const std::array<int32_t, N_STARS>& ys, int w, int h,
                              uint32_t rgb) {
  const int canvasH = std::max(1, main_.gameCanvas().h);
  g.setColor(rgb);
  for (int i = 0; i < N_STARS; ++i) g.fillRect(xs[i], ys[i] % canvasH, w, h);
}

void TransportScr::paint(mGraphics& g) {
  loadImages();
  const GameCanvas& canvas = main_.gameCanvas();
  g.setColor(type == TYPE_SHIP ? 0x000000 : 0x2EA4FF);
  g.fillRect(0, 0, canvas.w, canvas.h);
  paintStars(g, posX, posY, 10, 2, type == TYPE_SHIP ? 0xE1DEDE : 0xA9FEFF);
  const int x = cmx + currSpeed, y = canvas.h / 2;
  constexpr int CENTER = Anchor::HCENTER | Anchor::VCENTER;
  const auto& picture = type == TYPE_SHIP ? ship_ : taungam_;
  if (picture && !picture->empty()) {
    if (type == TYPE_SHIP)
      g.drawRegion(*picture, 0, 0, SHIP_W, SHIP_H, Transform::MIRROR_ROT90, x, y, CENTER);
    else
      g.drawRegion(*picture, 0, 0, SUB_W, SUB_H, Transform::MIRROR, x, y, CENTER);
  } else {
    // Readable stand-in while the picture is missing.
    const int pw = type == TYPE_SHIP ? SHIP_H : SUB_W, ph = type == TYPE_SHIP ? SHIP_W : SUB_H;
    g.setColor(type == TYPE_SHIP ? 0xB0B0B0 : 0xF0C040);
    g.fillRoundRect(x - pw / 2, y - ph / 4, pw, ph / 2, 12, 12);
    g.drawString(type == TYPE_SHIP ? "Tàu" : "Tàu ngầm", x, y - 6, CENTER, 12, true, 0x202020);
  }
  paintStars(g, posX2, posY2, 18, 3, type == TYPE_SHIP ? 0xE3E3E3 : 0x72FDFF);
  mScreen::paint(g);
}

void TransportScr::perform(int32_t idAction, const std::any& /*p*/) {
  GameCanvas& canvas = main_.gameCanvas();
  const mResources& res = main_.resources();
  switch (idAction) {
    case ACTION_FASTER:
      canvas.startYesNoDlg(res.fasterQuestion, ACTION_FASTER_YES, std::any(), ACTION_FASTER_NO,
                           std::any());
      break;
    case ACTION_FASTER_YES:
      // Checked again because the balance may have changed while the dialog was open.
      if (hasGems(*main_.world().myCharz())) {
        isSpeed = true;
        canvas.endDlg();
        center.reset();
      }
      break;
    case ACTION_FASTER_NO:
      canvas.endDlg();
      break;
    default:
      break;
  }
}

}  // namespace kvo
