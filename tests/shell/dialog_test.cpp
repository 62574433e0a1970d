// The notices and the rescue line: ping text, wipe confirmation, invitation countdown.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/NetConfig.h"
#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "protocol/Controller.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/InfoDlg.h"
#include "shell/MsgDlg.h"
#include "shell/NutCuuHo.h"
#include "shell/PopUpYesNo.h"
#include "shell/support/FakeSession.h"
#include "shell/support/ShellFixture.h"
#include "storage/Rms.h"
#include "shell/game/GameScr.h"

namespace kvo::test {
namespace {

TEST(RescueLine, PingTextAndColour) {
  // The cases sit on both sides of each limit: green up to 99, yellow from 100 to 249, red from
  // 250. A negative ping means no value, shown as dashes in red.
  const struct {
    int32_t ms;
    const char* text;
    uint32_t rgb;
  } cases[] = {{-1, "--ms", NutCuuHo::RED},     {0, "0ms", NutCuuHo::GREEN},
               {99, "99ms", NutCuuHo::GREEN},   {100, "100ms", NutCuuHo::YELLOW},
               {249, "249ms", NutCuuHo::YELLOW}, {250, "250ms", NutCuuHo::RED}};
  for (const auto& c : cases) {
    const auto look = NutCuuHo::pingLook(c.ms);
    EXPECT_EQ(look.text, c.text) << c.ms;
    EXPECT_EQ(look.rgb, c.rgb) << c.ms;
  }
}

// Leaves the client on the screen it starts with, where the wipe button is drawn and can be
// tapped.
class Dialogs : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
  }
  GameCanvas& canvas() { return v1().gameCanvas(); }
  int drawnCount(std::string_view text) {
    const auto drawn = drawnStrings(v1());
    return static_cast<int>(std::count(drawn.begin(), drawn.end(), text));
  }
  // A tap in the middle of the "Xóa dữ liệu" button.
  void tapWipeButton() {
    const GameCanvas& c = canvas();
    // Repeats the button's layout: its left edge is 78 from the right and its top 28 above the
    // strip of height cmdH. If the button moves, this has to follow, or the tap misses.
    tap(c.w - 78 + NutCuuHo::RONG / 2, c.h - c.cmdH - 28 + NutCuuHo::CAO / 2);
  }
};

TEST_F(Dialogs, PingShowsOnlyWhileConnected) {
  frames();
  EXPECT_EQ(drawnCount("--ms"), 0) << "the variant's own session is not connected";
  FakeSession session;
  // Draws the line into a graphics object of its own, so the result depends on the given session
  // and not on what the client has painted.
  auto pingTexts = [&] {
    mGraphics g;
    v1().nutCuuHo().veDongPing(g, 500, 4, session);
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const auto& cmd : g.commands()) {
      if (const auto* s = std::get_if<DrawString>(&cmd)) out.emplace_back(s->text, s->rgb);
    }
    return out;
  };
  EXPECT_TRUE(pingTexts().empty());
  session.connected = true;
  session.ping = 120;
  const auto drawn = pingTexts();
  ASSERT_FALSE(drawn.empty());
  // Later drawing covers earlier drawing, so the last text is the one whose colour is seen.
  EXPECT_EQ(drawn.back(), std::make_pair(std::string("120ms"), NutCuuHo::YELLOW));
}

TEST_F(Dialogs, WipeButtonIsAbsentOnTheGameScreenAndUnderADialog) {
  frames();
  EXPECT_EQ(drawnCount("Xóa dữ liệu"), 1);
  canvas().startOKDlg("x");
  frames();
  EXPECT_EQ(drawnCount("Xóa dữ liệu"), 0);
  // The dialog is closed first, since it would hide the button by itself and the game screen check
  // would prove nothing.
  canvas().endDlg();
  v1().gameScr().switchToMe();
  frames();
  EXPECT_EQ(drawnCount("Xóa dữ liệu"), 0);
}

TEST_F(Dialogs, WipeAsksFirstAndYesWipesBothVariantsRecords) {
  // One stored record and the protocol choice are both set up, because a yes has to remove the two
  // together.
  v1().rms().saveRMSString("acc", "nguoichoi");
  NetConfig::Chon(GiaoThucMang::WSS);
  ASSERT_TRUE(NetConfig::DaChon());
  tapWipeButton();
  NutCuuHo& nut = v1().nutCuuHo();
  ASSERT_TRUE(nut.dangHoi);
  MsgDlg& dlg = *canvas().msgdlg;
  ASSERT_EQ(canvas().currentDialog, &dlg);
  ASSERT_TRUE(dlg.left && dlg.right);
  EXPECT_EQ(dlg.left->caption, "Có");
  EXPECT_EQ(dlg.right->caption, "Không");
  EXPECT_TRUE(v1().rms().loadRMSString("acc")) << "nothing is wiped before the answer";

  // The answer replaces the question in the same dialog object with a restart notice, whose centre
  // button ends the client.
  dlg.left->performAction();
  EXPECT_FALSE(nut.dangHoi);
  EXPECT_FALSE(v1().rms().loadRMSString("acc"));
  EXPECT_FALSE(NetConfig::DaChon()) << "the protocol choice is forgotten too";
  ASSERT_EQ(canvas().currentDialog, &dlg);
  ASSERT_TRUE(dlg.center);
  EXPECT_EQ(dlg.center->idAction, GameCanvas::EXIT_CLIENT);
  std::string text;
  for (const auto& line : dlg.info) text += (text.empty() ? "" : " ") + line;
  EXPECT_EQ(text, "Xin khởi động lại game để cập nhật dữ liệu");
}

TEST_F(Dialogs, NoClosesAndASecondAskWhileOpenOpensNothing) {
  NutCuuHo& nut = v1().nutCuuHo();
  v1().rms().saveRMSInt("check", 1);
  nut.hoiXoaDuLieu();
  // Holding the first yes command makes the comparison sound: a reopened question would have
  // brought a new command in its place.
  auto firstYes = canvas().msgdlg->left;
  nut.hoiXoaDuLieu();
  EXPECT_EQ(canvas().msgdlg->left, firstYes) << "the confirmation is not reopened";
  canvas().msgdlg->right->performAction();
  EXPECT_FALSE(nut.dangHoi);
  EXPECT_EQ(canvas().currentDialog, nullptr);
  EXPECT_EQ(v1().rms().loadRMSInt("check"), 1);
}

TEST_F(Dialogs, InfoNoticeEndsWithItsDelay) {
  InfoDlg& info = canvas().infoDlg;
  // The delay counts steps: after two the notice is still shown, and the third ends it.
  info.show("Tiêu đề", std::string("phụ"), 3);
  frames(2);
  EXPECT_TRUE(info.isShow);
  frames(1);
  EXPECT_FALSE(info.isShow);
  info.showWait();
  EXPECT_TRUE(info.isLock);
  EXPECT_TRUE(canvas().isWaiting());
  canvas().endDlg();
  EXPECT_FALSE(info.isShow);
  EXPECT_FALSE(info.isLock);
}

TEST_F(Dialogs, InvitationCountsDownFromItsTextLength) {
  // The cases fit a third of the length with a floor of 15: 44 characters would give 14 and are
  // raised to 15, while 90 give 30.
  const struct {
    size_t length;
    int32_t dem;
  } cases[] = {{44, 15}, {45, 15}, {90, 30}};
  for (const auto& c : cases) {
    PopUpYesNo popup(v1());
    auto yes = std::make_shared<Command>(v1(), "", nullptr, 1);
    popup.setPopUp(std::string(c.length, 'a'), yes, nullptr);
    EXPECT_EQ(popup.dem, c.dem) << c.length;
  }
  PopUpYesNo popup(v1());
  popup.setPopUp("Mời vào bang", std::make_shared<Command>(v1(), "", nullptr, 1), nullptr);
  int alive = 0;
  // The limit of 2000 keeps a popup that does not end from hanging the test; it lies well above
  // the 750 steps expected.
  while (popup.update() && alive < 2000) {
    // The countdown follows the clock, so the clock has to move one step for each update.
    engine->advanceClock(Engine::FIXED_STEP_MS);
    ++alive;
  }
  EXPECT_EQ(alive, 15 * 50) << "15 seconds of 20 ms steps";
}

}  // namespace
}  // namespace kvo::test
