// The hub's character automation headless against the local server: automatic attack fights
// the focused monster without a key, the potential it earns raises HP to a typed target,
// automatic revive brings the character back in place, a body with a sprite sheet is drawn
// from the sheet the server sends,
// and automatic login logs the last used of two saved accounts in again when the server
// comes back after a restart.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <mutex>

#include "automation/Ctv2Loader.h"
#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "protocol/ISessionControl.h"
#include "server/client/TestClient.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "wire/messages/Login.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class CharAutoPlay : public PlayFixture {
 protected:
  // A new player in the first map with skill 7 selected and the nearest monster focused; the
  // fire key walks it into reach once.
  Main& enterAndFocus(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    // The server counts cool-downs in its own time: game time keeps with real time.
    paceMs = 20;
    EXPECT_TRUE(runUntil([&] { return m.mapState().skillSlots.keySkill[6] != nullptr; }));
    press(SDLK_7);
    press(SDLK_TAB);
    press(SDLK_RETURN);
    return m;
  }
  void registerAccount(const std::string& user, const std::string& pass) {
    TestClient c(Wire::Tcp, ports.tcp);
    c.registerAccount(user, pass);
    ASSERT_TRUE(decodeFrame<messages::LoginAnswer>(c.waitFor(cmd::toClient::LOGIN_ANSWER)).ok);
  }
  void typedLogin(Main& m, const std::string& user, const std::string& pass) {
    pressServerButton(m, ServerListScreen::DOI_TK);
    LoginScr& login = m.loginScr();
    login.tfUser.setText(user);
    login.tfPass.setText(pass);
    login.isCheck = false;  // nothing remembered: the hub's list alone knows the accounts
    login.perform(LoginScr::LOGIN, {});
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
  }
};

TEST_F(CharAutoPlay, AutomaticAttackKillsTheFocusedMonsterAndItsPotentialRaisesHp) {
  Main& m = enterAndFocus("Tay Tự Đánh");
  const auto me = m.world().myChar;
  const auto mob = me->mobFocus.lock();
  ASSERT_TRUE(mob);
  m.modFunc().perform(ModFunc::A_AUTO_ATTACK);
  EXPECT_EQ(m.mapState().info1.last(), "Tự đánh [Bật]");
  ASSERT_TRUE(runUntil([&] { return mob->isDeadState(); }, 45000))
      << "monster hp " << mob->hp << " x " << mob->x << " spawn " << mob->xFirst << ", me x " << me->cx;
  m.modFunc().perform(ModFunc::A_AUTO_ATTACK);

  // The kill's potential pays for HP: the worker raises it 100 at a time to the target.
  ASSERT_GE(me->cTiemNang, 200) << "the kill gave too little potential";
  const int64_t target = me->cHPGoc + 50;
  m.modFunc().perform(ModFunc::A_POINT_PROMPT, std::string("0-False"));
  m.modFunc().SetIncreasePoint(std::to_string(target));
  ASSERT_TRUE(runUntil([&] { return m.modFunc().indexAutoPoint == -1; }, 30000))
      << "HP " << me->cHPGoc << " potential " << me->cTiemNang;
  EXPECT_GE(me->cHPGoc, target);
  EXPECT_LT(me->cHPGoc, target + 100);
  EXPECT_EQ(m.mapState().info1.last(), "Đã đạt chỉ số yêu cầu");
}

TEST_F(CharAutoPlay, AutomaticReviveBringsTheDeadCharacterBack) {
  serverConfig.mobDamagePercent = 5000;  // one blow kills
  Main& m = enterAndFocus("Kẻ Không Chết");
  const auto me = m.world().myChar;
  const int map = m.tileMap().mapID;
  m.modFunc().autoAttack = true;
  m.modFunc().autoWakeUp = true;
  bool died = false;
  ASSERT_TRUE(runUntil([&] {
    died = died || me->statusMe == Char::A_DEAD;
    return died && me->statusMe != Char::A_DEAD && me->cHP == me->cHPFull;
  }, 45000)) << "died " << died << " status " << me->statusMe << " hp " << me->cHP;
  EXPECT_EQ(m.tileMap().mapID, map) << "revived in place, not at home";
}

TEST_F(CharAutoPlay, AutomaticLoginLogsTheLastUsedAccountInAfterTheServerRestarts) {
  startServer();
  registerAccount("0911111111", "MatKhau1");
  registerAccount("0922222222", "MatKhau2");
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  typedLogin(m, "0911111111", "MatKhau1");
  m.gameCanvas().doResetToLoginScr(m.serverListScreen());
  ASSERT_TRUE(runUntil([&] { return m.session().isConnected() && m.serverListScreen().testConnect == 2; }));
  typedLogin(m, "0922222222", "MatKhau2");
  ASSERT_EQ(m.modFunc().accounts.size(), 2u);
  m.rms().saveRMSString("acc", "0911111111");  // the one last used, as the account menu keeps it
  m.modFunc().isAutoLogin = true;

  // The server is still down at the client's first attempt to connect again: the server
  // screen tries again after a pause, and the automatic login goes on without the player.
  stopServer();
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ServerListScreen") && logged("Không nối được"); }))
      << "on " << screenOf(m);
  startServer();
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); }, 30000)) << "on " << screenOf(m);
  // The login that left was the hub's: it put its account at the front of the list.
  EXPECT_EQ(m.modFunc().accounts.front().user, "0911111111");
  EXPECT_EQ(m.modFunc().accounts.size(), 2u);
}

TEST_F(CharAutoPlay, ABodyWithASheetIsDrawnFromTheServersSheetAfterOneRequest) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Nữ Hiệp");
  m.world().myChar->body = 468;  // a body the manifest draws from "ctv2_nu_ninja_6x8"
  ASSERT_TRUE(runUntil([&] { return m.ctv2Loader().scaled("ctv2_nu_ninja_6x8"); })) << "the sheet never came";
  frames(30);
  std::lock_guard<std::mutex> lock(logMutex);
  EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                          [](const std::string& l) { return l.find("[CTv2] Yeu cau tai sprite tu server") != std::string::npos; }),
            1);
  bool drawnFromSheet = false;
  for (const auto& c : m.g().commands())
    if (const auto* r = std::get_if<DrawRegion>(&c); r && r->srcW == Ctv2Loader::KHUNG_CAO && r->srcH == Ctv2Loader::KHUNG_CAO)
      drawnFromSheet = true;
  EXPECT_TRUE(drawnFromSheet);
  screenshot("char-sheet-body");
}

}  // namespace
}  // namespace kvo::test
