// Messages a new player used to see that were not true: the server down after choosing the
// server in use, the server down on top of a new account's character creation, and a ping
// that stayed green while nothing came back.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/support/FaultyRelay.h"
#include "e2e/support/PlayFixture.h"
#include "net/NetConfig.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/NutCuuHo.h"
#include "shell/ServerListScreen.h"
#include "shell/ServerScr.h"
#include "text/mResources.h"

namespace kvo::test {
namespace {

class FalseAlarms : public PlayFixture {
 protected:
  // Runs for `ms` of real time (game time runs faster) and fails at the first frame where
  // the server-down text shows.
  void noServerDownFor(Main& m, int ms, const char* when) {
    const std::string down = m.resources().maychutathoacmatsong;
    const auto since = std::chrono::steady_clock::now();
    runUntil([&] {
      EXPECT_EQ(dialogText(m).find(down), std::string::npos) << when << ": '" << dialogText(m) << "'";
      return dialogText(m).find(down) != std::string::npos ||
             std::chrono::steady_clock::now() - since > std::chrono::milliseconds(ms);
    });
  }
  bool connectedToChosen(Main& m) {
    return m.session().isConnected() && m.serverListScreen().testConnect == 2 &&
           m.gameCanvas().currentDialog == nullptr;
  }
  void pick(Main& m, const std::string& name) {
    pressServerButton(m, ServerListScreen::MAY_CHU);
    ASSERT_TRUE(onScreen(m, "ServerScr"));
    for (const auto& b : m.serverScr().vecServer) {
      if (b->caption == name) return b->performAction();
    }
    FAIL() << "no server button " << name;
  }
};

TEST_F(FalseAlarms, ChoosingAServerInThePickerEndsConnectedToItWithoutAMessage) {
  startServer();
  FaultyRelay relay(ports.tcp);
  clientServers = {{"Thử", "127.0.0.1", ports.tcp, 0}, {"Thử qua cầu", "127.0.0.1", relay.port(), 0}};
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  ASSERT_EQ(m.serverListScreen().tenMayChu(), "Thử");

  pick(m, "Thử");  // the one in use
  EXPECT_TRUE(onScreen(m, "ServerListScreen"));
  EXPECT_TRUE(connectedToChosen(m)) << "the connection in use stays";
  noServerDownFor(m, 500, "after choosing the server in use");
  EXPECT_TRUE(connectedToChosen(m));
  EXPECT_EQ(relay.accepted(), 0);

  pick(m, "Thử qua cầu");
  ASSERT_TRUE(runUntil([&] { return connectedToChosen(m) && relay.accepted() == 1; }))
      << "'" << dialogText(m) << "' testConnect " << m.serverListScreen().testConnect;
  noServerDownFor(m, 500, "after choosing another server");
  EXPECT_EQ(m.serverListScreen().tenMayChu(), "Thử qua cầu");
  EXPECT_EQ(m.serverListScreen().cmd[static_cast<size_t>(m.serverListScreen().chiSoNutMayChu)]->caption,
            "Máy chủ: Thử qua cầu");
}

TEST_F(FalseAlarms, ANewAccountOpensCharacterCreationWithoutAServerDownMessage) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::DOI_TK);
  LoginScr& login = m.loginScr();
  login.perform(LoginScr::MENU_REGISTER, {});
  ASSERT_TRUE(login.isRes);
  login.tfUser.setText("0987654321");
  login.tfPass.setText("MatKhau1");
  login.perform(LoginScr::REGISTER, {});
  MsgDlg& confirm = *m.gameCanvas().msgdlg;
  ASSERT_TRUE(confirm.left);
  ASSERT_EQ(confirm.left->caption, "Đồng ý");
  confirm.left->performAction();
  const std::string down = m.resources().maychutathoacmatsong;
  bool sawDown = false;
  ASSERT_TRUE(runUntil([&] {
    sawDown |= dialogText(m).find(down) != std::string::npos;
    return onScreen(m, "CreateCharScr");
  })) << "on " << screenOf(m) << ": '" << dialogText(m) << "'";
  EXPECT_FALSE(sawDown) << "the new account's login said the server was down";
  noServerDownFor(m, 300, "on character creation");
  EXPECT_EQ(m.gameCanvas().currentDialog, nullptr) << dialogText(m);
  EXPECT_GT(createAndEnter(m, "Người Đăng Ký"), 0);
}

// In play the ping says green; once the server stops answering it turns red within the wait
// for one answer, the lost connection is told, and the client ends connected again.
TEST_F(FalseAlarms, ThePingTellsWhenNothingComesBackAndTheSilentConnectionIsLost) {
  NetConfig::SetHanImLangMs(1500);
  startServer();
  FaultyRelay relay(ports.tcp);
  clientServers = {{"Thử", "127.0.0.1", relay.port(), 0}};
  startClient();
  Main& m = enterAsNewPlayer("Người Nghe Gió");
  paceMs = 20;  // game time with real time: the pings' round trips are real
  ASSERT_TRUE(runUntil([&] { return pingText(m).rgb == NutCuuHo::GREEN; })) << pingText(m).text;

  relay.muteOpen();
  paceMs = 0;  // game time runs ahead: the next ping goes out and waits long before the silence ends it
  ASSERT_TRUE(runUntil([&] { return pingText(m).rgb == NutCuuHo::RED; })) << pingText(m).text;
  const std::string shown = pingText(m).text;
  EXPECT_TRUE(shown == "--ms" || std::stoi(shown) >= 250) << shown;
  ASSERT_TRUE(runUntil([&] { return dialogText(m).rfind(m.resources().maychutathoacmatsong, 0) == 0; }))
      << "on " << screenOf(m) << ": '" << dialogText(m) << "'";
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "ServerListScreen") && m.session().isConnected() &&
                                    m.serverListScreen().testConnect == 2; }))
      << "not connected again";
}

}  // namespace
}  // namespace kvo::test
