/*
 * Copies the account's characters from the world's list into boxes, lets a tap or the arrows move
 * focus, and sends the focused player's id to enter the game. updateChooseCharacter must run after
 * the list changes, since drawing, taps and perform read the copy in playerData, not the list.
 * focus is an index into that copy, with -1 for no choice, and it is range-checked before use.
 */
#include "shell/ChooseCharScr.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "protocol/Service.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/MsgDlg.h"
#include "shell/Paint.h"
#include "shell/ServerListScreen.h"
#include "shell/game/GameScr.h"
#include "world/World.h"

namespace kvo {

ChooseCharScr::ChooseCharScr(Main& main) : mScreen(main) {
  center = std::make_shared<Command>(main, "Vào game", this, ENTER_GAME);
  right = std::make_shared<Command>(main, "Trờ ra", this, GO_BACK);
}

// len is cut to the list's size, so a larger count cannot read past its end. A focus still in
// range is kept by position, even if another character now stands there.
void ChooseCharScr::updateChooseCharacter(int len) {
  const auto& list = main_.world().charList;
  len = std::clamp(len, 0, static_cast<int>(list.size()));
  playerData.clear();
  for (int i = 0; i < len; ++i) {
    const World::CharSummary& s = list[static_cast<size_t>(i)];
    playerData.push_back({s.playerID, s.name, s.head, s.body, s.leg, s.power});
  }
  layout();
  if (focus >= len) focus = -1;
}

void ChooseCharScr::layout() {
  const int len = static_cast<int>(playerData.size());
  const GameCanvas& c = main_.gameCanvas();
  // Three characters at width 320 give 300 / 3 - 8 = 92 per box, a total of 292 and offsetX 14;
  // max(1, len) keeps an empty list from dividing by zero.
  const int boxW = std::min(150, std::max(60, (c.w - 20) / std::max(1, len) - 8));
  rectPanel = {0, 0, boxW, BOX_H};
  const int total = len * (boxW + 8) - 8;
  offsetX = (c.w - total) / 2;
  offsetY = c.hh - BOX_H / 2;
  cx.assign(static_cast<size_t>(len), 0);
  cy.assign(static_cast<size_t>(len), 0);
  for (int i = 0; i < len; ++i) cx[static_cast<size_t>(i)] = i * (boxW + 8);
}

// Static, so CreateCharScr can end the same waits before it shows.
void ChooseCharScr::endLoginWaits(Main& main) {
  ServerListScreen& servers = main.serverListScreen();
  servers.clearWait();
  servers.waitToLogin_ = false;
  main.world().isLoadingMap = false;
  GameCanvas& c = main.gameCanvas();
  c.isContinueToLogin = false;
  c.infoDlg.hide();
  // The road's own wait ("Đang đăng ký", "Xin chờ") ends with it; a message stays.
  if (c.currentDialog == c.msgdlg.get() && c.msgdlg->isWait) c.endDlg();
}

// The waits end first; otherwise the curtain would still cover the boxes.
void ChooseCharScr::switchToMe() {
  endLoginWaits(main_);
  mScreen::switchToMe();
}

void ChooseCharScr::update() {
  ++cf;
  if (hintFlash > 0) --hintFlash;
  const GameCanvas& c = main_.gameCanvas();
  // Focus moves already on the press; a drag past the limit clears isPointerClick and stops it.
  if (!c.isPointerClick || !(c.isPointerDown || c.isPointerJustRelease)) return;
  for (size_t i = 0; i < playerData.size(); ++i) {
    const int x = offsetX + cx[i], y = offsetY + cy[i];
    if (c.px >= x && c.px <= x + rectPanel[2] && c.py >= y && c.py <= y + BOX_H) focus = static_cast<int32_t>(i);
  }
}

void ChooseCharScr::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  const int n = static_cast<int>(playerData.size());
  // With no choice yet, Left starts at the last character and Right at the first.
  if (n > 0 && c.input.pressed(InputAction::Left)) focus = focus <= 0 ? n - 1 : focus - 1;
  if (n > 0 && c.input.pressed(InputAction::Right)) focus = focus < 0 || focus >= n - 1 ? 0 : focus + 1;
  mScreen::updateKey();
}

void ChooseCharScr::perform(int32_t idAction, const std::any&) {
  GameCanvas& c = main_.gameCanvas();
  if (idAction == ENTER_GAME) {
    if (focus < 0 || focus >= static_cast<int>(playerData.size())) {
      hintFlash = HINT_FLASH_STEPS;  // nothing is entered; the hint says why
      return;
    }
    // Raises the loading curtain until something lowers isLoadingMap, as endLoginWaits does.
    c.startWaitDlg();
    main_.service().finishUpdate(playerData[static_cast<size_t>(focus)].playerID);
  } else if (idAction == GO_BACK) {
    c.doResetToLoginScr(main_.serverListScreen());
  }
}

void ChooseCharScr::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(0x1B2A4A);
  g.fillRect(0, 0, c.w, c.h);
  f.tahoma_8b.drawString(g, "Chọn nhân vật", c.hw, offsetY - 44, mFont::CENTER);
  const bool chosen = focus >= 0 && focus < static_cast<int>(playerData.size());
  const std::string hint = chosen ? "Đã chọn: " + playerData[static_cast<size_t>(focus)].name : HINT_CHOOSE;
  (hintFlash > 0 ? f.tahoma_7b_yellow : f.tahoma_7_white).drawString(g, hint, c.hw, offsetY - 24, mFont::CENTER);
  for (size_t i = 0; i < playerData.size(); ++i) {
    const int x = offsetX + cx[i], y = offsetY + cy[i];
    const bool isChosen = static_cast<int32_t>(i) == focus;
    Paint::paintPopUp(g, x, y, rectPanel[2], BOX_H, isChosen);
    if (isChosen) Paint::paintChosenBorder(g, x, y, rectPanel[2], BOX_H);
    const PlayerData& p = playerData[i];
    // The figure on the left, as the game draws it; name and power beside it.
    main_.gameCanvas().charFigure.paint(g, {p.head, p.body, p.leg, 0}, x + FIGURE_X, y + BOX_H - 12);
    // Midway between the figure's centre and the right edge: 18 + 74 / 2 = 55 in a box 92 wide.
    const int textX = x + FIGURE_X + (rectPanel[2] - FIGURE_X) / 2;
    f.tahoma_7b_dark.drawString(g, p.name, textX, y + 14, mFont::CENTER);
    f.tahoma_7.drawString(g, "Sức mạnh: " + std::to_string(p.powpoint), textX, y + 34, mFont::CENTER);
  }
  mScreen::paint(g);
}

}  // namespace kvo
