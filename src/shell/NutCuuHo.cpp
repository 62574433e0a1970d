/*
 * Draws the ping and the wipe button, and handles the button's click in the same pass, since the
 * pointer is tested while drawing. A click opens a yes/no dialog whose two commands come back
 * through perform; yes clears the records, closes the question and then opens the restart notice.
 * dangHoi is set while the question waits for an answer and blocks a second one.
 */
#include "shell/NutCuuHo.h"

#include <algorithm>
#include <exception>

#include "net/NetConfig.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "shell/ServerListScreen.h"
#include "shell/VariantInfo.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "shell/game/GameScr.h"

namespace kvo {

NutCuuHo::PingLook NutCuuHo::pingLook(int32_t pingMs) {
  if (pingMs < 0) return {"--ms", RED};
  // 99 is green, 100 to 249 yellow, 250 and above red.
  const uint32_t rgb = pingMs > 249 ? RED : pingMs >= 100 ? YELLOW : GREEN;
  return {std::to_string(pingMs) + "ms", rgb};
}

void NutCuuHo::paint(mGraphics& g) {
  try {
    ve(g);
  } catch (const std::exception&) {
    // The rescue line must never cost the rest of the frame.
  }
}

void NutCuuHo::ve(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  veDongPing(g, c.w - 5, 4);
  const bool onGameScr = dynamic_cast<const GameScr*>(c.currentScreen) != nullptr;
  // An open dialog hides the button, and with it the click test in paintButton.
  if (!onGameScr && c.currentDialog == nullptr) paintButton(g);
}

void NutCuuHo::veDongPing(mGraphics& g, int x, int y) { veDongPing(g, x, y, main_.session()); }

void NutCuuHo::veDongPing(mGraphics& g, int x, int y, const ISessionControl& session) {
  if (!session.isConnected()) return;
  const PingLook look = pingLook(session.pingMs());
  const int size = main_.fonts().tahoma_7b_white.size();
  // Dark outline: the text shifted one unit each way underneath.
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    g.drawString(look.text, x + dx, y + dy, 16 | 8, size, true, 0x101010);
  }
  g.drawString(look.text, x, y, 16 | 8, size, true, look.rgb);
}

void NutCuuHo::paintButton(mGraphics& g) {
  GameCanvas& c = main_.gameCanvas();
  // 78 is the width 74 plus a margin of 4; the caption's centre at c.w - 41 is this x plus half
  // the width, 37.
  const int x = c.w - 78;
  const int y = c.h - c.cmdH - 28;
  const bool held = c.isPointerHoldIn(x, y, RONG, CAO);
  Paint::paintButton(g, x, y, RONG, CAO, held && c.isPointerDown);
  const mFont& font = main_.fonts().tahoma_7b_dark;
  font.drawString(g, "Xóa dữ liệu", c.w - 41, c.h - c.cmdH - 22, mFont::CENTER);
  if (held && c.isPointerClick && c.isPointerJustRelease) {
    // The release is used up here, so that the next paint does not take it for another click.
    c.isPointerClick = false;
    c.isPointerJustRelease = false;
    c.isPointerJustDown = false;
    hoiXoaDuLieu();
  }
}

void NutCuuHo::hoiXoaDuLieu() {
  if (dangHoi) return;
  dangHoi = true;
  const mResources& r = main_.resources();
  main_.gameCanvas().startYesNoDlg(deleteDataQuestion(),
                                   std::make_shared<Command>(main_, r.YES, this, ACTION_YES),
                                   std::make_shared<Command>(main_, r.NO, this, ACTION_NO));
}

bool NutCuuHo::guestStored() {
  // At least one index is tried, so a guest stored under index 0 is found even while the server
  // list is empty.
  const size_t servers = std::max<size_t>(1, main_.serverListScreen().address.size());
  for (TabType tab : {TabType::Tab1, TabType::Tab2}) {
    // Each variant's records have their own suffix, so both stores are searched whichever variant
    // is running.
    Rms records = main_.rms().sibling(VariantInfo::forTab(tab).recordSuffix);
    for (size_t i = 0; i < servers; ++i) {
      const auto guest = records.loadRMSString(std::string(RecordNames::userAo) + std::to_string(i));
      if (guest && !guest->empty()) return true;
    }
  }
  return false;
}

std::string NutCuuHo::deleteDataQuestion() {
  std::string question = main_.resources().deletaDataNote;
  if (guestStored()) question += std::string("\n") + GUEST_LOST_WARNING;
  return question;
}

void NutCuuHo::perform(int32_t idAction, const std::any&) {
  GameCanvas& c = main_.gameCanvas();
  if (idAction == ACTION_YES) {
    dangHoi = false;
    wipe();
    // The question is closed before startOK, so that endDlg does not act on the new notice.
    c.endDlg();
    c.startOK(main_.resources().plsRestartGame, GameCanvas::EXIT_CLIENT, {});
  } else if (idAction == ACTION_NO) {
    dangHoi = false;
    c.endDlg();
  }
}

void NutCuuHo::wipe() {
  main_.clearAllRecords();
  NetConfig::QuenLuaChon();
  mSystem::debug("Xoa du lieu: da xoa toan bo du lieu luu tru");
}

}  // namespace kvo
