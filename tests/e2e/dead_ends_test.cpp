// Roads a new player takes that used to end where only a restart helped: a wrong password,
// "Trờ ra" from the character choice, a server that accepts and never answers, and a
// connection shut under the client while the server stays up. Each ends where the player can
// go on playing.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/support/FaultyRelay.h"
#include "e2e/support/PlayFixture.h"
#include "net/NetConfig.h"
#include "server/client/TestClient.h"
#include "shell/ChooseCharScr.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "text/mResources.h"
#include "wire/messages/Login.h"
#include "game/Actions.h"
#include "shell/game/GameScr.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class DeadEnds : public PlayFixture {
 protected:
  // On the server screen, connected to the chosen server, with no curtain and no dialog.
  bool readyToPlay(Main& m) {
    const ServerListScreen& s = m.serverListScreen();
    return onScreen(m, "ServerListScreen") && m.session().isConnected() && s.testConnect == 2 &&
           !m.world().isLoadingMap && !s.isWait() && m.gameCanvas().currentDialog == nullptr;
  }
  // Runs until the dialog's text starts with `text`, then presses its button (centre, else
  // `right`: "Không" of a question).
  void answerDialog(Main& m, const std::string& text, bool right = false) {
    ASSERT_TRUE(runUntil([&] { return dialogText(m).rfind(text, 0) == 0; }))
        << "no '" << text << "' on " << screenOf(m) << ": '" << dialogText(m) << "'";
    MsgDlg& d = *m.gameCanvas().msgdlg;
    std::shared_ptr<Command> button = right ? d.right : d.center;
    ASSERT_TRUE(button);
    button->performAction();
  }
  // From the server screen into character creation as a new guest, then back to the choice.
  void newGuestAtTheCharacterChoice(Main& m) {
    pressServerButton(m, ServerListScreen::CHOI);
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
    m.createCharScr().tAddName.setText("Người Mới Tới");
    m.createCharScr().center->performAction();
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  }
};

TEST_F(DeadEnds, AWrongPasswordGoesBackToTheLoginScreenWithTheFieldsKept) {
  startServer();
  {
    TestClient c(Wire::Tcp, ports.tcp);
    c.registerAccount("0912345678", "MatKhau1");
    ASSERT_TRUE(decodeFrame<messages::LoginAnswer>(c.waitFor(cmd::toClient::LOGIN_ANSWER)).ok);
  }
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::DOI_TK);
  LoginScr& login = m.loginScr();
  login.tfUser.setText("0912345678");
  login.tfPass.setText("SaiMatKhau");
  login.perform(LoginScr::LOGIN, {});
  answerDialog(m, "Tài khoản hoặc mật khẩu không đúng");
  frames(200);  // a wait would come back within these steps
  EXPECT_TRUE(onScreen(m, "LoginScr")) << screenOf(m);
  EXPECT_FALSE(m.world().isLoadingMap);
  EXPECT_FALSE(m.gameCanvas().isWaiting());
  EXPECT_EQ(m.gameCanvas().currentDialog, nullptr) << dialogText(m);
  EXPECT_EQ(login.tfUser.getText(), "0912345678");
  EXPECT_EQ(login.tfPass.getText(), "SaiMatKhau");

  login.tfPass.setText("MatKhau1");
  login.perform(LoginScr::LOGIN, {});
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
}

TEST_F(DeadEnds, BackFromTheCharacterChoiceIsTheServerScreenConnectedAgain) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  newGuestAtTheCharacterChoice(m);
  m.chooseCharScr().right->performAction();  // "Trờ ra"
  ASSERT_EQ(m.chooseCharScr().right->caption, "Trờ ra");
  ASSERT_TRUE(runUntil([&] { return readyToPlay(m); }))
      << "on " << screenOf(m) << " connected " << m.session().isConnected() << " loading "
      << m.world().isLoadingMap << " dialog '" << dialogText(m) << "'";
  frames(200);
  EXPECT_TRUE(readyToPlay(m)) << "the curtain came back";
  // The list the player gave stays, whatever list the server sent with the login.
  const ServerListScreen& s = m.serverListScreen();
  EXPECT_EQ(s.tenMayChu(), "Thử");
  EXPECT_EQ(s.cmd[static_cast<size_t>(s.chiSoNutMayChu)]->caption, "Máy chủ: Thử");
  pressServerButton(m, ServerListScreen::CHOI);  // "Chơi tiếp": the same guest
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
}

TEST_F(DeadEnds, AServerThatNeverAnswersEndsInTheServerDownQuestion) {
  NetConfig::SetTcpHanChoKetNoiMs(1500);
  startServer();
  FaultyRelay relay(ports.tcp);
  relay.holdNewSilent(true);
  clientServers = {{"Thử", "127.0.0.1", relay.port(), 0}};
  startClient();
  Main& m = v1();
  answerTransport(m, "TCP");
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ServerListScreen"); })) << "on " << screenOf(m);
  EXPECT_NE(m.serverListScreen().testConnect, 2) << "an accepted connection is not an answer";
  m.gameCanvas().endDlg();
  pressServerButton(m, ServerListScreen::CHOI);  // "Chơi mới" all the same
  const mResources& r = m.resources();
  const std::string question = r.maychutathoacmatsong + ". " + r.confirmChangeServer;
  ASSERT_TRUE(runUntil([&] { return dialogText(m) == question && onScreen(m, "ServerListScreen"); }))
      << "on " << screenOf(m) << ": '" << dialogText(m) << "' loading " << m.world().isLoadingMap;
  EXPECT_FALSE(m.world().isLoadingMap);
  EXPECT_GE(relay.accepted(), 2) << "the server screen tried again";

  relay.holdNewSilent(false);  // the server answers again
  answerDialog(m, question, true);  // "Không": keep trying this server
  ASSERT_TRUE(runUntil([&] { return readyToPlay(m); })) << "on " << screenOf(m) << ": '" << dialogText(m) << "'";
  pressServerButton(m, ServerListScreen::CHOI);
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
}

TEST_F(DeadEnds, AConnectionShutUnderTheClientLeadsBackToTheServerScreenConnected) {
  startServer();
  FaultyRelay relay(ports.tcp);
  clientServers = {{"Thử", "127.0.0.1", relay.port(), 0}};
  startClient();
  Main& m = enterAsNewPlayer("Người Đứt Sóng");
  const int mapId = m.tileMap().mapID;
  // Played a moment: a connection that ends at once counts as a failed attempt.
  const auto since = std::chrono::steady_clock::now();
  runUntil([&] { return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(700); });

  relay.cutOpen();
  answerDialog(m, m.resources().maychutathoacmatsong);
  ASSERT_TRUE(runUntil([&] { return readyToPlay(m); }))
      << "on " << screenOf(m) << " connected " << m.session().isConnected() << " testConnect "
      << m.serverListScreen().testConnect << " loading " << m.world().isLoadingMap << " dialog '"
      << dialogText(m) << "'";
  EXPECT_EQ(relay.accepted(), 2);
  pressServerButton(m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  EXPECT_EQ(enterWithFirstCharacter(m), mapId);
}

// The door of the first village into the player's home: a tap on its label walks there and
// goes in, and the player is home, playing.
TEST_F(DeadEnds, AHomeDoorInTheVillageTakesThePlayerHome) {
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Về Nhà");
  const int home = m.tileMap().mapID;
  ASSERT_GT(m.tileMap().vGo.size(), 0);
  m.actions().useExit(m.tileMap().vGo.elementAt(0), Waypoint::ACTION_GO);  // out into the village
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != home && !m.world().isLoadingMap; })) << m.tileMap().mapID;
  const int village = m.tileMap().mapID;
  ASSERT_NO_FATAL_FAILURE(passNewcomersQuest(m));

  std::shared_ptr<PopUp> label;
  for (const auto& p : m.popUps().vPopups) {
    if (!p->says.empty() && p->says.front() == m.tileMap().mapNames.at(static_cast<size_t>(home))) label = p;
  }
  ASSERT_TRUE(label) << "no door label in map " << village;
  // Bring the label into view, then tap it as a player would.
  GameScr& scr = m.gameScr();
  ASSERT_TRUE(runUntil([&] { return label->isPaint; })) << "the door's label is out of view";
  tapAt(m, label->cx - scr.cmx, label->cy - 6 - scr.cmy);
  EXPECT_TRUE(runUntil([&] {
    return m.tileMap().mapID == home && onScreen(m, "GameScr") && !m.world().isLoadingMap && !m.world().ischangingMap;
  })) << "still on map " << m.tileMap().mapID << " changing " << m.world().ischangingMap;
}

}  // namespace
}  // namespace kvo::test
