// The automation hub's reactions to the server's messages, through a whole variant: the
// upgrade target, the massacre answering long NPC messages, the travel panel, the intrinsic
// reroll, the scrolling notices and the alerts.
#include <gtest/gtest.h>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "protocol/Controller.h"
#include "protocol/support/HandlerHarness.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo::test {
namespace {

using dispatch::Payload;

// Each test gets its own variant. A message is built from raw payload bytes and handed to the real
// controller, so reading the fields and the hub's reaction are tested together; the tests then
// look at the state left in the hub, the screens and the recorded interface.
class Reactions : public ::testing::Test {
 protected:
  Main& main() { return *v.main; }
  ModFunc& mod() { return main().modFunc(); }
  // The controller handles the message within the call, so its effects can be checked on the next
  // line.
  void dispatch(int8_t cmd, const Payload& p) {
    Message msg(cmd, p.bytes());
    main().controller().onMessage(msg);
  }
  HeadlessVariant v;
};

// The payload starts with the NPC's id. From NPC 21 the words "tối đa" pull the maximum down to
// the current level, 8 to 4. The same words from NPC 20 leave 8 alone, although currPhale is still
// 4.
TEST_F(Reactions, NpcDialogStopsTheUpgradeCounterAtItsMaximum) {
  mod().currPhale = 4;
  mod().maxPhale = 8;
  dispatch(32, Payload().s(21).t("Đã đạt tối đa").b(1).t("Đóng"));
  EXPECT_EQ(mod().maxPhale, 4);
  mod().maxPhale = 8;
  dispatch(32, Payload().s(20).t("tối đa").b(0));
  EXPECT_EQ(mod().maxPhale, 8);
}

// With an empty payload the test only passes if the hub answers before the message text is read.
// Hunting stays on, and no long message reaches the interface.
TEST_F(Reactions, LongNpcMessageIsAnsweredByTheHubWhileHunting) {
  main().pickMob().tanSat = true;
  dispatch(-70, Payload());  // nothing is read
  EXPECT_TRUE(main().pickMob().tanSat);
  EXPECT_EQ(main().mapState().info1.last(), "Tàn sát [Bật]");
  EXPECT_TRUE(main().controller().ui().npcLongMessage.empty());
}

TEST_F(Reactions, TransportListGoesToTheTravelPanelUnlessTravelUsedACapsule) {
  dispatch(-91, Payload().b(1).t("Làng").t("Mây"));
  EXPECT_EQ(main().controller().ui().panel, "mapTrans");

  // The panel's name from the first list is cleared, or it would still be there for the second
  // check. The lowered flag holds for one list only: that list opens no panel and raises the flag
  // again, so a later one is shown.
  main().controller().ui().panel.clear();
  main().autoXmap().IsShowPanelMapTrans = false;  // travel used a capsule itself
  dispatch(-91, Payload().b(0));
  EXPECT_TRUE(main().controller().ui().panel.empty());
  EXPECT_TRUE(main().autoXmap().IsShowPanelMapTrans);
}

// The number is read out of the text and held against the target of 10: 8 falls short and the
// reroll goes on, 12 meets it and paramIntrinsic becomes -1.
TEST_F(Reactions, IntrinsicResultEndsTheRerollAtItsTarget) {
  mod().paramIntrinsic = 10;
  mod().curSelectIntrinsic = "Tăng sức đánh";
  dispatch(112, Payload().t("Tăng sức đánh +8%").b(0));
  EXPECT_EQ(mod().paramIntrinsic, 10);
  // The question has to be open before the winning result arrives, otherwise finding no menu
  // afterwards would show nothing.
  main().gameScr().showMenu(GameMenu{"Mở ngẫu nhiên một nội tại mới?", {{"Đồng ý", false, {}}}});
  dispatch(112, Payload().t("Tăng sức đánh +12%").b(1).t("x"));
  EXPECT_EQ(mod().paramIntrinsic, -1);
  EXPECT_FALSE(main().gameScr().menu.has_value()) << "the last roll's question goes";
  EXPECT_EQ(main().mapState().info1.last(), "Mở nội tại Tăng sức đánh 12% thành công!");
}

TEST_F(Reactions, NoticeForTheScrollingLine) {
  dispatch(98, Payload().t("Chúc mừng"));
  EXPECT_EQ(mod().listNotifTichXanh, (std::vector<std::string>{"Chúc mừng"}));
}

// The text alone decides, whatever its case: "KHÔNG ĐỦ" stops the buying as "Không đủ" does. The
// row on potential stops both points and buying, and an empty text stops the points without a
// notice.
TEST(ReactionsToAlerts, PointBudgetsBuyingAndTheLoginWait) {
  struct Case {
    std::string text;
    bool pointsStop, buyingStops;
    std::string info;
  };
  const Case cases[] = {
      {"Vui lòng mở giới hạn sức mạnh", true, false, "Chỉ số đã đạt tối đa"},
      {"", true, false, ""},
      {"Không đủ TIỀM NĂNG", true, true, ""},
      {"Hành Trang của bạn đã đầy", false, true, ""},
      {"Bạn KHÔNG ĐỦ vàng", false, true, ""},
      {"Xin chào", false, false, ""},
  };
  for (const Case& k : cases) {
    // A new variant for each row, since a row that stops something would leave it stopped for the
    // next.
    HeadlessVariant v;
    ModFunc& mod = v.main->modFunc();
    mod.indexAutoPoint = 2;
    mod.pointIncrease = 100;
    mod.autoPointForPet = true;
    mod.isAutoBuying = true;
    mod.autoLogin.waitToNextLogin = true;
    v.main->gameCanvas().isContinueToLogin = true;
    Message msg(-26, Payload().t(k.text).bytes());
    v.main->controller().onMessage(msg);
    // Stopping the points resets three fields together: the index to -1, the amount to 0 and the
    // pet's flag to off.
    EXPECT_EQ(mod.indexAutoPoint == -1, k.pointsStop) << k.text;
    EXPECT_EQ(mod.pointIncrease == 0, k.pointsStop) << k.text;
    EXPECT_EQ(mod.autoPointForPet, !k.pointsStop) << k.text;
    EXPECT_EQ(!mod.isAutoBuying, k.buyingStops) << k.text;
    EXPECT_EQ(v.main->mapState().info1.last(), k.info) << k.text;
    // These hold for every row: an alert of whatever text ends the login wait and is still shown
    // as a dialog.
    EXPECT_FALSE(mod.autoLogin.waitToNextLogin);
    EXPECT_FALSE(v.main->gameCanvas().isContinueToLogin);
    EXPECT_EQ(v.main->controller().ui().okDialog, k.text);
  }
}

}  // namespace
}  // namespace kvo::test
