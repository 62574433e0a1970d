// The screens a new player meets, played against the local server: the login screen's menu,
// the server picker, character creation and choice, and the data wipe's warning. Each test
// leaves a screenshot of its screen in the build tree (build/screens/).
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/support/PlayFixture.h"
#include "shell/ChooseCharScr.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Menu.h"
#include "shell/MsgDlg.h"
#include "shell/NutCuuHo.h"
#include "shell/ServerListScreen.h"
#include "shell/ServerScr.h"
#include "protocol/ISessionControl.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class NewPlayerScreens : public PlayFixture {
 protected:
  // Every line of every caption fits inside its button, and no two buttons overlap.
  void expectReadable(Main& m, const std::vector<std::shared_ptr<Command>>& buttons) {
    const mFont& font = m.fonts().tahoma_7b_dark;
    const GameCanvas& c = m.gameCanvas();
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Command& b = *buttons[i];
      size_t from = 0;
      for (;;) {
        const size_t nl = b.caption.find('\n', from);
        const std::string line = b.caption.substr(from, nl == std::string::npos ? nl : nl - from);
        EXPECT_LE(font.getWidth(line), b.w - 4) << "'" << line << "' spills out of its button";
        if (nl == std::string::npos) break;
        from = nl + 1;
      }
      EXPECT_GE(b.x, 0) << b.caption;
      EXPECT_LE(b.x + b.w, c.w) << b.caption;
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const Command& o = *buttons[j];
        const bool apart = b.x + b.w <= o.x || o.x + o.w <= b.x || b.y + b.h <= o.y || o.y + o.h <= b.y;
        EXPECT_TRUE(apart) << "'" << b.caption << "' overlaps '" << o.caption << "'";
      }
    }
  }
  void toCharacterChoice(Main& m, const std::string& name) {
    pressServerButton(m, ServerListScreen::CHOI);
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
    m.createCharScr().tAddName.setText(name);
    m.createCharScr().center->performAction();
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  }
};

TEST_F(NewPlayerScreens, TheLoginMenuOffersItsFiveEntriesReadably) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::DOI_TK);
  LoginScr& login = m.loginScr();
  login.perform(LoginScr::MENU, {});
  Menu& menu = m.gameCanvas().popupMenu();
  ASSERT_TRUE(menu.isShown());
  std::vector<std::string> captions;
  for (const auto& item : menu.menuItems) captions.push_back(item->caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Đăng ký\ntài khoản\nmới", "Chọn\nmáy chủ", "Quên M.khẩu",
                                                 "Website\ndiễn đàn", "Thoát"}));
  expectReadable(m, menu.menuItems);
  const auto shot = screenshot("login-menu");
  EXPECT_TRUE(std::filesystem::exists(shot));

  // Typing while the menu shows goes nowhere; "Quên M.khẩu" opens the menu again.
  login.keyPress('a');
  EXPECT_EQ(login.tfUser.getText(), "");
  const Command& forgot = *menu.menuItems[2];
  tapAt(m, forgot.x + forgot.w / 2, forgot.y + forgot.h / 2);
  ASSERT_TRUE(menu.isShown());
  // A tap beside the entries closes it without reaching the screen.
  tapAt(m, 5, 5);
  EXPECT_FALSE(menu.isShown());
  login.perform(LoginScr::MENU, {});
  const Command& registerEntry = *menu.menuItems[0];
  tapAt(m, registerEntry.x + registerEntry.w / 2, registerEntry.y + registerEntry.h / 2);
  EXPECT_FALSE(menu.isShown());
  EXPECT_TRUE(login.isRes) << "the registration form";
}

TEST_F(NewPlayerScreens, ThePickerNamesAnEmptyGroupAndLeadsBack) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::MAY_CHU);
  ASSERT_TRUE(onScreen(m, "ServerScr"));
  ServerScr& picker = m.serverScr();
  ASSERT_EQ(picker.vecServer.size(), 1u);
  screenshot("server-picker");
  picker.cmdGlobal->performAction();
  frames();
  EXPECT_TRUE(picker.vecServer.empty());
  EXPECT_TRUE(drawn(m, ServerScr::EMPTY_GROUP));
  screenshot("server-picker-empty");
  ASSERT_TRUE(picker.left);
  EXPECT_EQ(picker.left->caption, "Trở về");
  picker.left->performAction();
  EXPECT_TRUE(onScreen(m, "ServerListScreen"));
  EXPECT_TRUE(runUntil([&] { return m.session().isConnected() && m.serverListScreen().testConnect == 2; }));
}

TEST_F(NewPlayerScreens, CreationMarksTheRaceAndShowsItsFigure) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
  CreateCharScr& create = m.createCharScr();
  create.tAddName.setText("Người Gió Nhỏ");
  create.perform(CreateCharScr::PICK_RACE, 1);
  frames();
  // The preview draws the race's parts: the head of its first hair, its body and legs.
  size_t parts = 0;
  for (const DrawCommand& cmd : m.g().commands()) parts += std::holds_alternative<DrawImage>(cmd);
  EXPECT_GE(parts, 3u) << "head, body and legs";
  EXPECT_TRUE(drawn(m, "Người Gió"));
  screenshot("create-character");
}

// One character and nothing chosen: "Vào game" enters nothing and the hint says what to do;
// a tap on the card chooses it, the hint names it, and "Vào game" enters the world.
TEST_F(NewPlayerScreens, TheCharacterChoiceSaysWhatToChooseAndThenEnters) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  toCharacterChoice(m, "Người Chọn");
  ChooseCharScr& choose = m.chooseCharScr();
  frames();
  EXPECT_EQ(choose.focus, -1);
  EXPECT_TRUE(drawn(m, ChooseCharScr::HINT_CHOOSE));
  choose.center->performAction();  // "Vào game"
  frames(20);
  EXPECT_TRUE(onScreen(m, "ChooseCharScr"));
  EXPECT_GT(choose.hintFlash, 0) << "the hint stands out";

  tapAt(m, choose.offsetX + choose.cx[0] + 10, choose.offsetY + choose.cy[0] + 10);
  EXPECT_EQ(choose.focus, 0);
  frames();
  EXPECT_TRUE(drawn(m, "Đã chọn: Người Chọn"));
  screenshot("choose-character");
  choose.center->performAction();
  EXPECT_TRUE(runUntil([&] { return onScreen(m, "GameScr") && !m.world().isLoadingMap; })) << "on " << screenOf(m);
}

// "Xóa dữ liệu" takes the guest of both variants with it: its question says so once there is
// one, "Có" wipes and asks for a restart, whose OK ends the client.
TEST_F(NewPlayerScreens, TheWipeWarnsOfTheStoredGuestAndEndsTheClient) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  GameCanvas& c = m.gameCanvas();
  const std::string note = m.resources().deletaDataNote;
  m.nutCuuHo().hoiXoaDuLieu();
  EXPECT_EQ(dialogText(m).find(NutCuuHo::GUEST_LOST_WARNING), std::string::npos) << "no guest yet";
  c.msgdlg->right->performAction();  // "Không"

  toCharacterChoice(m, "Người Sắp Mất");
  ASSERT_FALSE(m.rms().loadRMSString("userAo0").value_or("").empty());
  m.chooseCharScr().right->performAction();  // "Trờ ra"
  ASSERT_TRUE(runUntil([&] {
    return onScreen(m, "ServerListScreen") && c.currentDialog == nullptr && m.serverListScreen().testConnect == 2 &&
           !m.serverListScreen().isWait();
  })) << "on " << screenOf(m) << " dialog '" << dialogText(m) << "' testConnect " << m.serverListScreen().testConnect
      << " wait " << m.serverListScreen().isWait() << " connected " << m.session().isConnected();
  pressServerButton(m, ServerListScreen::XOA_DU_LIEU);
  const std::string question = dialogText(m);
  EXPECT_EQ(question.rfind(note.substr(0, 40), 0), 0u) << question;
  EXPECT_NE(question.find(NutCuuHo::GUEST_LOST_WARNING), std::string::npos) << question;
  screenshot("wipe-question");
  ASSERT_EQ(c.msgdlg->left->caption, "Có");
  c.msgdlg->left->performAction();
  EXPECT_EQ(dialogText(m), m.resources().plsRestartGame);
  EXPECT_EQ(m.rms().loadRMSString("userAo0").value_or(""), "");
  c.msgdlg->center->performAction();  // OK
  EXPECT_TRUE(engine->quitRequested());
}

}  // namespace
}  // namespace kvo::test
