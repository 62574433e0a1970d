// Sessions through the screens: the server going away and coming back, the remembered
// account, the login queue.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/support/PlayFixture.h"
#include "server/client/TestClient.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "wire/messages/Login.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PlaySession : public PlayFixture {
 protected:
  void registerAccount(const std::string& user, const std::string& pass) {
    TestClient c(Wire::Tcp, ports.tcp);
    c.registerAccount(user, pass);
    ASSERT_TRUE(decodeFrame<messages::LoginAnswer>(c.waitFor(cmd::toClient::LOGIN_ANSWER)).ok) << "registration refused";
  }
  void typedLogin(Main& m, const std::string& user, const std::string& pass, bool remember) {
    pressServerButton(m, ServerListScreen::DOI_TK);
    LoginScr& login = m.loginScr();
    ASSERT_TRUE(onScreen(m, "LoginScr"));
    login.tfUser.setText(user);
    login.tfPass.setText(pass);
    login.isCheck = remember;
    login.perform(LoginScr::LOGIN, {});
  }
};

TEST_F(PlaySession, ServerGoneThenBackPlaysOnWithTheStoredGuest) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Ở Lại");
  const std::string guest = m.rms().loadRMSString("userAo0").value_or("");
  ASSERT_FALSE(guest.empty());

  stopServer();
  // A lost connection says so at once; one the session reports as failed says so once the
  // server screen's attempt to reconnect runs out.
  ASSERT_TRUE(runUntil([&] {
    return onScreen(m, "ServerListScreen") &&
           dialogText(m).rfind(m.resources().maychutathoacmatsong, 0) == 0;
  })) << "no message, on " << screenOf(m) << ": '" << dialogText(m) << "' count "
         << m.serverListScreen().countDieConnect << " flag " << m.serverListScreen().flagServer
         << " auto " << m.serverListScreen().isAutoConect << " ready " << m.serverListScreen().loadScreen;
  EXPECT_EQ(m.serverListScreen().cmd.front()->caption, "Chơi tiếp");

  startServer();
  // "Không" to the offer of another server keeps trying this one; a plain message just closes.
  GameCanvas& c = m.gameCanvas();
  if (c.currentDialog == c.msgdlg.get() && c.msgdlg->right) {
    c.msgdlg->right->performAction();
  } else {
    c.endDlg();
  }
  ASSERT_TRUE(runUntil([&] { return m.session().isConnected() && m.serverListScreen().testConnect == 2; }))
      << "not connected again";
  pressServerButton(m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  EXPECT_TRUE(m.loginScr().isLogin2);
  EXPECT_EQ(m.rms().loadRMSString("userAo0").value_or(""), guest);
  ASSERT_EQ(m.world().charList.size(), 1u);
  EXPECT_EQ(m.world().charList[0].name, "Người Ở Lại");
}

TEST_F(PlaySession, RememberedAccountSurvivesARestartAndAForgottenOneLeavesNothing) {
  startServer();
  registerAccount("0912345678", "MatKhau1");
  startClient();
  Main* m = &v1();
  reachServerScreen(*m);
  typedLogin(*m, "0912345678", "MatKhau1", true);
  ASSERT_TRUE(runUntil([&] { return onScreen(*m, "CreateCharScr"); })) << "on " << screenOf(*m);
  EXPECT_EQ(m->rms().loadRMSInt("check"), 1);
  EXPECT_EQ(m->rms().loadRMSString("acc").value_or(""), "0912345678");

  stopClient();
  startClient();
  m = &v1();
  reachServerScreen(*m, std::nullopt);  // the transport choice is stored
  EXPECT_EQ(m->serverListScreen().cmd.front()->caption, "Chơi TK: 0912345678");
  pressServerButton(*m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(*m, "CreateCharScr"); })) << "on " << screenOf(*m);

  // Back to the server screen as "Trờ ra" does; it connects again by itself.
  m->gameCanvas().doResetToLoginScr(m->serverListScreen());
  ASSERT_TRUE(runUntil([&] {
    return onScreen(*m, "ServerListScreen") && m->session().isConnected() &&
           m->serverListScreen().testConnect == 2;
  }));
  typedLogin(*m, "0912345678", "MatKhau1", false);
  ASSERT_TRUE(runUntil([&] { return onScreen(*m, "CreateCharScr"); })) << "on " << screenOf(*m);
  EXPECT_EQ(m->rms().loadRMSInt("check"), 2);
  EXPECT_EQ(m->rms().loadRMSString("acc").value_or("?"), "");
  EXPECT_EQ(m->rms().loadRMSString("pass").value_or("?"), "");
}

TEST_F(PlaySession, LoginQueueLogsInAgainOnceAfterItsWait) {
  serverConfig.loginQueueSeconds = 3;
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  paceMs = 20;
  pressServerButton(m, ServerListScreen::CHOI);
  World& w = m.world();
  ASSERT_TRUE(runUntil([&] { return w.timeLogin > 0; })) << "no queue";
  EXPECT_EQ(w.timeLogin, 3);
  const auto queued = std::chrono::steady_clock::now();
  int restarts = 0;
  int last = w.timeLogin;
  ASSERT_TRUE(runUntil([&] {
    if (w.timeLogin > last) ++restarts;
    last = w.timeLogin;
    return onScreen(m, "CreateCharScr");
  })) << "on " << screenOf(m);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - queued);
  EXPECT_EQ(restarts, 0) << "queued a second time";
  EXPECT_GE(waited.count(), 2500);
  EXPECT_LE(waited.count(), 8000);
}

}  // namespace
}  // namespace kvo::test
