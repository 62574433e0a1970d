/*
 * Shows the servers of one language group as a grid of buttons and passes the player's choice to
 * the server list screen. Two tabs at the top refill the grid through listGroup, which reads the
 * list screen's arrays and lets sort place the buttons. Each button's action id carries the
 * server's index in the full list, so a press can be turned back into a selection by pick. The
 * tabs and the grid are set up in switchToMe, so the screen has nothing to choose before that.
 */
#include "shell/ServerScr.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/Main.h"
#include "shell/SoundMn.h"
#include "shell/Paint.h"
#include "shell/ServerListScreen.h"
#include "text/mResources.h"
#include "world/TileMap.h"

namespace kvo {

ServerScr::ServerScr(Main& main) : mScreen(main) {
  left = std::make_shared<Command>(main, "Trở về", this, BACK);
  int bg = static_cast<int>(mSystem::currentTimeMillis() % 9);
  // 5 and 6 are replaced by 4, so the backgrounds in use are 0 to 4, 7 and 8.
  if (bg == 5 || bg == 6) bg = 4;
  main.tileMap().bgID = bg;
}

void ServerScr::switchToMe() {
  main_.sound().stopAll();
  mScreen::switchToMe();
  // Must be set before the tab action at the end, since sort gives this height to the buttons.
  hc = main_.gameCanvas().cmdH;
  cmdVietNam = std::make_shared<Command>(main_, "VIỆT NAM", this, VIET_NAM);
  // A margin from the canvas edges, as the command bar keeps.
  cmdVietNam->x = Paint::SOFT_BAR_MARGIN;
  cmdVietNam->y = Paint::SOFT_BAR_MARGIN;
  cmdGlobal = std::make_shared<Command>(main_, "GLOBAL", this, GLOBAL);
  cmdGlobal->x = cmdVietNam->x + cmdVietNam->w + 6;
  cmdGlobal->y = Paint::SOFT_BAR_MARGIN;
  // Opens with the Vietnamese group by running the tab's own action.
  cmdVietNam->performAction();
}

void ServerScr::listGroup(bool vietnamese) {
  showsVietnamese = vietnamese;
  const ServerListScreen& s = main_.serverListScreen();
  vecServer.clear();
  for (size_t i = 0; i < s.nameServer.size(); ++i) {
    // Language 0 is one group and all other languages together are the second.
    const bool isVietnamese = s.language[i] == 0;
    if (isVietnamese != vietnamese) continue;
    // The id holds the index in the full list, not the place in the grid: if server 4 is the first
    // button shown, its id is PICK_BASE + 4.
    vecServer.push_back(std::make_shared<Command>(main_, s.nameServer[i], this,
                                                  PICK_BASE + static_cast<int32_t>(i)));
  }
  sort();
}

void ServerScr::sort() {
  const GameCanvas& c = main_.gameCanvas();
  const int n = static_cast<int>(vecServer.size());
  numw = n <= 2 ? 2 : (c.w > 243 ? 3 : 2);
  // Rounds up, so a last row that is not full still counts: 7 servers in 3 columns need 3 rows.
  numh = (n + numw - 1) / numw;
  for (int i = 0; i < n; ++i) {
    Command& b = *vecServer[static_cast<size_t>(i)];
    b.w = wc;
    b.h = hc;
    // Column and row come from the remainder and quotient by numw. Subtracting half the grid's
    // size centres it: with three columns the first starts one and a half cells left of the
    // middle.
    b.x = c.hw + (wc + w2c) * (i % numw) - numw * (wc + w2c) / 2;
    b.y = c.hh + (w2c + hc) * (i / numw) - numh * (w2c + hc) / 2;
  }
  // The inner max keeps the upper bound at 0 for an empty group, as clamp needs bounds in order.
  mainSelect = std::clamp(main_.serverListScreen().ipSelect, 0, std::max(0, n - 1));
}

void ServerScr::update() {
  const GameCanvas& c = main_.gameCanvas();
  if (++cmx > 3 * c.w + 100) cmx = 100;
  if (main_.isPC) {
    for (size_t i = 0; i < vecServer.size(); ++i) {
      // The focused button blinks, lit for 4 ticks out of every 10.
      vecServer[i]->isFocus = static_cast<int32_t>(i) == mainSelect && c.gameTick % 10 < 4;
    }
    if (vecServer.empty()) {
      center.reset();  // nothing to choose in this group
    } else if (!center) {
      center = std::make_shared<Command>(main_, main_.resources().SELECT, this, PICK_FOCUSED);
    }
  }
}

void ServerScr::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  // The tabs are null until switchToMe has run, hence the check on b.
  for (const auto& b : std::vector<std::shared_ptr<Command>>{cmdVietNam, cmdGlobal}) {
    if (b && b->isPointerPressInside()) {
      b->performAction();
      return;
    }
  }
  // Walks a copy, so the buttons stay alive if an action refills vecServer.
  for (const auto& b : std::vector<std::shared_ptr<Command>>(vecServer)) {
    if (b->isPointerPressInside()) {
      b->performAction();
      return;
    }
  }
  const int n = static_cast<int>(vecServer.size());
  if (n > 0) {
    const InputBinder& in = c.input;
    // Left and Right stay within the row, and a move past the last server is refused: with 7
    // servers in 3 columns, Right or Down on index 6 does nothing.
    const int col = mainSelect % numw;
    if (in.pressed(InputAction::Left) && col > 0) --mainSelect;
    if (in.pressed(InputAction::Right) && col < numw - 1 && mainSelect + 1 < n) ++mainSelect;
    if (in.pressed(InputAction::Up) && mainSelect - numw >= 0) mainSelect -= numw;
    if (in.pressed(InputAction::Down) && mainSelect + numw < n) mainSelect += numw;
    mainSelect = std::clamp(mainSelect, 0, n - 1);
  }
  mScreen::updateKey();
}

void ServerScr::pick(int index) {
  ServerListScreen& s = main_.serverListScreen();
  // Messages still queued were meant for the former server, so they are dropped before the switch.
  main_.session().clearSendingMessage();
  // selectServer takes its server from ipSelect, so this comes first. The list screen is shown
  // last, because its auto-connect loop runs only while it is the current screen.
  s.ipSelect = index;
  s.selectServer();
  s.switchToMe2();
}

void ServerScr::perform(int32_t idAction, const std::any&) {
  if (idAction == VIET_NAM) return listGroup(true);
  if (idAction == GLOBAL) return listGroup(false);
  if (idAction == BACK) return main_.serverListScreen().switchToMe2();
  if (idAction == PICK_FOCUSED) {
    if (mainSelect >= 0 && mainSelect < static_cast<int>(vecServer.size())) {
      // mainSelect is a place in the grid; the button's id gives the index in the full list that
      // pick expects.
      pick(vecServer[static_cast<size_t>(mainSelect)]->idAction - PICK_BASE);
    }
    return;
  }
  if (idAction >= PICK_BASE) pick(idAction - PICK_BASE);
}

void ServerScr::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(0x28406A);
  g.fillRect(0, 0, c.w, c.h);
  // The last argument tells the tab of the group on show from the other one.
  if (cmdVietNam) Paint::paintCommand(g, f, *cmdVietNam, showsVietnamese);
  if (cmdGlobal) Paint::paintCommand(g, f, *cmdGlobal, !showsVietnamese);
  for (const auto& b : vecServer) Paint::paintCommand(g, f, *b);
  if (vecServer.empty()) f.tahoma_7b_white.drawString(g, EMPTY_GROUP, c.hw, c.hh - 6, mFont::CENTER);
  mScreen::paint(g);
}

}  // namespace kvo
