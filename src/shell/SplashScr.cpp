/*
 * Drives the start-up with a step counter that update advances. At step 30 the counter stands
 * still until a transport is settled, by a stored choice, the player's answer or a time limit;
 * then the server list is started. From step 150 on, each update tries to hand over to the server
 * screen. The dialog's answer comes back through perform to chotGiaoThuc, which sets the flag that
 * lets the counter go on.
 */
#include "shell/SplashScr.h"

#include <algorithm>
#include <exception>
#include <string>

#include "net/NetConfig.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "shell/Command.h"
#include "protocol/ISessionControl.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "text/mResources.h"

namespace kvo {
namespace {

constexpr uint32_t kSky = 0x1B2A4A;
constexpr uint32_t kGround = 0x2E5A2E;
constexpr uint32_t kLogoBack = 0x7A2E0E;
constexpr uint32_t kLogoGold = 0xF2C94C;
constexpr uint32_t kBarBack = 0x101820;
constexpr uint32_t kBarFill = 0x4CC26A;

}  // namespace

int32_t SplashScr::percent() const {
  // Step 30 gives 30 * 100 / 150 = 20, so the bar rests at 20% while the transport is open. The
  // counter runs on past 150, hence the cap.
  return std::min<int32_t>(100, splashScrStat * 100 / STEPS_TO_FULL);
}

void SplashScr::update() {
  if (splashScrStat == 0) main_.resources().loadLanguague(0);
  if (splashScrStat == STEP_START) {
    // Returning before the increment keeps the counter at STEP_START, so the next update asks
    // again.
    if (waitForTransport()) return;
    if (!listStarted_) startServerList();
  }
  ++splashScrStat;
  // Repeated on every update from here on, because the connection may only come up later.
  if (splashScrStat >= STEPS_TO_FULL) handOver();
}

bool SplashScr::waitForTransport() {
  if (daChotGiaoThuc || NetConfig::DaChon()) return false;
  // The first 600 calls wait; call 601 gives up on an answer and settles on TCP, which also closes
  // the dialog.
  if (++nhipChoGiaoThuc > TOI_DA_CHO_GIAO_THUC) {
    chotGiaoThuc(GiaoThucMang::TCP);
    return false;
  }
  // The flag is tested first, so the dialog is opened once and later calls just wait for the
  // answer. If it cannot be shown, TCP is taken instead of waiting for a choice nobody can make.
  if (!daMoHopGiaoThuc && !moHopGiaoThuc()) {
    chotGiaoThuc(GiaoThucMang::TCP);
    return false;
  }
  return true;
}

bool SplashScr::moHopGiaoThuc() {
  try {
    // Set before anything that can throw, so a failed attempt is not repeated.
    daMoHopGiaoThuc = true;
    GameCanvas& c = main_.gameCanvas();
    ServerListScreen& servers = main_.serverListScreen();
    if (NetConfig::LaWeb()) {
      c.msgdlg->setInfo("Bản web nối bằng WSS:\n" + servers.diemNoiWss(), nullptr,
                        std::make_shared<Command>(main_, "Kết nối", this, CHON_WSS), nullptr);
    } else {
      c.msgdlg->setInfo("Chọn cách kết nối tới máy chủ:\n\nTCP - " + servers.diemNoiTcp() +
                            "\nWSS - " + servers.diemNoiWss(),
                        std::make_shared<Command>(main_, "TCP", this, CHON_TCP), nullptr,
                        std::make_shared<Command>(main_, "WSS", this, CHON_WSS));
    }
    c.msgdlg->show();
    return true;
  } catch (const std::exception& e) {
    mSystem::warn(std::string("Không mở được hộp xác nhận cách nối: ") + e.what());
    return false;
  }
}

void SplashScr::chotGiaoThuc(GiaoThucMang giaoThuc) {
  daChotGiaoThuc = true;
  NetConfig::Chon(giaoThuc);
  GameCanvas& c = main_.gameCanvas();
  // Closes the message dialog only while it is the current one; a different dialog on screen stays
  // open.
  if (c.currentDialog == c.msgdlg.get()) c.endDlg();
}

void SplashScr::perform(int32_t idAction, const std::any&) {
  if (idAction == CHON_TCP) chotGiaoThuc(GiaoThucMang::TCP);
  if (idAction == CHON_WSS) chotGiaoThuc(GiaoThucMang::WSS);
}

void SplashScr::startServerList() {
  listStarted_ = true;
  Rms& rms = main_.rms();
  GameCanvas& c = main_.gameCanvas();
  c.serverchat = rms.loadRMSInt(RecordNames::serverchat);
  ServerListScreen& servers = main_.serverListScreen();
  // A stored selection of 0 or more goes through LoadIP; a negative one means no server was chosen
  // yet, and the list is fetched from the default link.
  if (rms.loadRMSInt(RecordNames::svselect) >= 0) {
    servers.LoadIP();
    return;
  }
  // GetServerList stores the list and starts from its default server.
  servers.GetServerList(servers.linkDefault);
}

// ServerListScreen has two methods that differ only in case: this forwards to loadIP, while
// startServerList calls LoadIP.
void SplashScr::loadIP() { main_.serverListScreen().loadIP(); }

void SplashScr::handOver() {
  ServerListScreen& servers = main_.serverListScreen();
  // Tested before the offline flag, so a connection made after the offline report still leads to
  // the server screen.
  if (main_.session().isConnected()) {
    servers.loadScreen = true;
    servers.switchToMe();
    return;
  }
  // handOver runs on every update past the last step; the flag limits the disconnect report to
  // one.
  if (reportedOffline_) return;
  reportedOffline_ = true;
  main_.controller().onDisconnected(true);
}

void SplashScr::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(kSky);
  g.fillRect(0, 0, c.w, c.h);
  g.setColor(kGround);
  // The height is what remains below the top edge, not a quarter of its own, so rounding leaves no
  // gap: for 250 the ground starts at 187 and is 63 high.
  g.fillRect(0, c.h * 3 / 4, c.w, c.h - c.h * 3 / 4);

  const int logoW = std::min(c.w - 20, 260);
  const int logoH = 70;
  const int logoX = (c.w - logoW) / 2;
  const int logoY = c.h / 3 - logoH / 2;
  g.setColor(kLogoGold);
  // Drawn first and 3 pixels larger on each side, so its rim stays visible as a border.
  g.fillRoundRect(logoX - 3, logoY - 3, logoW + 6, logoH + 6, 14, 14);
  g.setColor(kLogoBack);
  g.fillRoundRect(logoX, logoY, logoW, logoH, 12, 12);
  g.drawString("Kovara Online", c.hw, logoY + 14, 16 | 1, 24, true, kLogoGold);
  g.drawString("Nhập vai hành động trực tuyến", c.hw, logoY + 48, 16 | 1, 9, false, 0xFFFFFF);

  const int barW = std::min(c.w - 40, 200);
  const int barX = (c.w - barW) / 2;
  const int barY = c.h * 3 / 4 - 30;
  g.setColor(kBarBack);
  g.fillRect(barX, barY, barW, 8);
  g.setColor(kBarFill);
  g.fillRect(barX, barY, barW * percent() / 100, 8);
  const std::string& loading = main_.resources().LOADING;
  // The built-in word stands in while the language resources have no text for it.
  const std::string label = (loading.empty() ? std::string("Đang tải") : loading) + "... " +
                            std::to_string(percent()) + "%";
  f.tahoma_7b_white.drawString(g, label, c.hw, barY + 12, mFont::CENTER);
}

}  // namespace kvo
