// The hunting automation where it meets the rest of a variant: the go-back trip of action 38,
// a tap on a boss notice offering travel to its map, and the word when the player goes for a
// monster the massacre leaves alone.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "game/FeatureRegistry.h"
#include "protocol/Service.h"
#include "protocol/support/RecordingSession.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Menu.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "wire/Commands.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;

// Runs the hunting automation inside a whole headless variant, with a recording session in the
// server's place. The tests set the character, map and switches directly, move the game clock
// frame by frame, and then read the commands sent, the last info line and the trip's stage. The
// go-back tests follow the trip from death at a point, through home, to that point again. The
// others enter through a tap handled by the hub's frame or an event published to the features.
class HuntHooks : public ::testing::Test {
 protected:
  HuntHooks() {
    main().service().setSession(&sent);
    // The go-back trip lives only while the game screen is up, as the "another screen" case shows,
    // so the fixture has to show it first.
    main().gameScr().switchToMe();
    mod().canUpdate = true;
  }
  Main& main() { return *v.main; }
  ModFunc& mod() { return main().modFunc(); }
  PickMob& pick() { return main().pickMob(); }
  Char& me() { return *main().world().myCharz(); }
  const std::string& lastInfo() { return main().mapState().info1.last(); }
  void standOn(int map, int zone) {
    main().tileMap().mapID = map;
    main().tileMap().zoneID = zone;
  }
  // The hub's frames over `ms` of the game clock, one a fixed step.
  void run(int64_t ms) {
    // The clock moves before the hub updates, so a frame sees its own time. run(4900) makes 245
    // frames; a remainder below 20 ms still costs a whole frame.
    for (int64_t t = 0; t < ms; t += 20) {
      v.engine->advanceClock(20);
      mod().Update();
    }
  }
  // Reads the stage from the hub's dumped state. The tests meet "idle", "wait", "travel" and
  // "last".
  std::string tripStage() {
    nlohmann::json out;
    mod().dumpState(out);
    return out["hub"]["goBackTrip"]["stage"];
  }
  // Dies on map 2, zone 1 at (640, 288) and switches the go-back on; then stands at home.
  void dieAndGoBack() {
    // Place and death must be set before the action is performed, since it remembers where the
    // character stands at that moment and starts a trip only for a dead one.
    standOn(2, 1);
    me().cx = 640;
    me().cy = 288;
    me().cHP = 0;
    me().statusMe = Char::A_DEAD;
    mod().perform(ModFunc::A_GO_BACK);
    // From here on the test plays the server: the character is at home, alive and away from x 640,
    // so reaching that x later is the trip's doing.
    standOn(21, 0);
    me().cHP = me().cHPFull = 100;
    me().statusMe = Char::A_STAND;
    me().cx = 100;
  }

  HeadlessVariant v;
  RecordingSession sent;
};

TEST_F(HuntHooks, GoBackWhileAliveOnlyRemembersThePoint) {
  standOn(5, 3);
  me().cx = 410;
  me().cy = 264;
  // Hit points above zero make this the living case: the point and the switch are stored, but no
  // return to town is sent and no trip starts.
  me().cHP = 50;
  mod().perform(ModFunc::A_GO_BACK);
  EXPECT_TRUE(pick().isGoBack);
  EXPECT_EQ((std::vector<int>{pick().mapGoback, pick().zoneGoback, pick().xGoback, pick().yGoback}),
            (std::vector<int>{5, 3, 410, 264}));
  EXPECT_EQ(sent.count(toServer::RETURN_TOWN), 0);
  EXPECT_EQ(lastInfo(), "Goback tọa độ [Bật]");
  EXPECT_EQ(tripStage(), "idle");
}

TEST_F(HuntHooks, GoBackWhileDeadSendsTheCharacterHomeAndBringsItBack) {
  dieAndGoBack();
  EXPECT_EQ(sent.count(toServer::RETURN_TOWN), 1);
  EXPECT_EQ(tripStage(), "wait");
  run(4900);
  EXPECT_FALSE(main().autoXmap().IsXmapRunning) << "the first wait";
  // 4900 + 300 = 5200 ms, so the two runs lie on either side of the end of the first wait.
  run(300);
  EXPECT_TRUE(main().autoXmap().IsXmapRunning);
  EXPECT_EQ(main().autoXmap().controller().IdMapEnd, 2);
  EXPECT_EQ(tripStage(), "travel");

  // No real journey takes place here, so the test ends it and sets the map itself. Zone 0 differs
  // from the remembered zone 1, which makes the trip ask for a change.
  main().autoXmap().FinishXmap();
  standOn(2, 0);  // the journey's arrival, in another zone
  run(2100);
  EXPECT_GE(sent.count(toServer::CHANGE_ZONE), 2) << "asked again every second";
  // The command carries one byte, the zone number.
  EXPECT_EQ(sent.last(toServer::CHANGE_ZONE), (ByteArray{1}));
  // Once the zone is right the trip goes on to its last stage, and after about two more seconds it
  // moves the character and turns auto play on.
  standOn(2, 1);
  run(1000);
  EXPECT_EQ(tripStage(), "last");
  run(2100);
  EXPECT_EQ(tripStage(), "idle");
  EXPECT_EQ(me().cx, 640);
  EXPECT_EQ(me().cy, 288);
  EXPECT_TRUE(main().mapState().isAutoPlay);
  EXPECT_TRUE(pick().isGoBack) << "the switch stays on";
}

// Each way out ends the trip; a later frame asks for nothing.
TEST_F(HuntHooks, TheTripEndsWithItsSwitchTheGameScreenAndTheConnection) {
  // Each case starts a fresh trip and ends it another way. The first performs the go-back action
  // again, which turns the switch off because it was on.
  const struct {
    const char* why;
    std::function<void()> end;
  } cases[] = {
      {"switch off", [this] { mod().perform(ModFunc::A_GO_BACK); }},
      {"another screen", [this] { main().loginScr().switchToMe(); }},
      {"connection gone", [this] { main().features().resetToLogin(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The action toggles, so the switch must be off before each case, or dieAndGoBack would turn
    // it off and start no trip. The screen is restored for the same reason: a case may have left
    // it.
    pick().isGoBack = false;
    main().gameScr().switchToMe();
    mod().canUpdate = true;
    dieAndGoBack();
    ASSERT_EQ(tripStage(), "wait");
    c.end();
    EXPECT_EQ(tripStage(), "idle");
    // Longer than the first wait, so a trip that had survived would have started its travel by
    // now.
    run(6000);
    EXPECT_FALSE(main().autoXmap().IsXmapRunning);
  }
}

TEST_F(HuntHooks, ATapOnABossNoticeOffersTravelToItsMap) {
  mod().bossNotices.intake("BOSS: Mãng Xà Núi vừa xuất hiện tại Đồi Mây Trắng khu vực 0", 0);
  GameCanvas& c = main().gameCanvas();
  mGraphics g;
  mod().Paint(g);  // the widths of the drawn lines are the tap areas
  auto& notice = mod().bossNotices.bossNotif().front();
  ASSERT_GT(notice.stringLength, 0);
  // Sets the pointer as a finished click and runs one hub frame, without moving the clock.
  const auto tapAt = [&](int x, int y) {
    c.px = x;
    c.py = y;
    c.isPointerClick = c.isPointerJustRelease = true;
    mod().Update();
  };
  // Same x as the accepted tap below, so the height alone puts it outside the list.
  tapAt(c.w - 10, 200);
  EXPECT_FALSE(c.popupMenu().isShown()) << "a tap below the list";

  tapAt(c.w - 10, BossNotices::TAP_TOP + 3);
  ASSERT_TRUE(c.popupMenu().isShown());
  ASSERT_EQ(c.popupMenu().menuItems.size(), 2u);
  EXPECT_EQ(c.popupMenu().menuItems[0]->caption, "Đi tới\nMAP 2");
  EXPECT_EQ(c.popupMenu().menuItems[1]->caption, "Huỷ");
  // The hub clears the release flag once it has used the tap.
  EXPECT_FALSE(c.isPointerJustRelease) << "the map does not get the tap";
  c.popupMenu().menuItems[0]->performAction();
  EXPECT_TRUE(main().autoXmap().IsXmapRunning);
  EXPECT_EQ(main().autoXmap().controller().IdMapEnd, 2);
  EXPECT_EQ(lastInfo(), "Di chuyển đến boss ở MAP 2");

  // Makes the offer again without a tap, to try its second row.
  mod().GoToBoss(2);
  c.popupMenu().menuItems[1]->performAction();
  EXPECT_EQ(lastInfo(), "Đã huỷ di chuyển đến Boss");

  // The menu has to be closed first, or it would still count as shown after a tap that opens
  // nothing.
  c.popupMenu().close();
  mod().notifBoss = false;
  tapAt(c.w - 10, BossNotices::TAP_TOP + 3);
  EXPECT_FALSE(c.popupMenu().isShown()) << "the list is not shown";
}

// A notice naming a map the client does not know offers map -1, and choosing it goes nowhere.
TEST_F(HuntHooks, ABossNoticeOfAnUnknownMapTravelsNowhere) {
  mod().bossNotices.intake("BOSS: Kẻ Lạ vừa xuất hiện tại Nơi Không Có khu vực 1", 0);
  mGraphics g;
  mod().Paint(g);
  GameCanvas& c = main().gameCanvas();
  c.px = c.w - 10;
  c.py = BossNotices::TAP_TOP + 3;
  c.isPointerClick = c.isPointerJustRelease = true;
  mod().Update();
  ASSERT_TRUE(c.popupMenu().isShown());
  EXPECT_EQ(c.popupMenu().menuItems[0]->caption, "Đi tới\nMAP -1");
  c.popupMenu().menuItems[0]->performAction();
  // The offer is still made for -1; the refusal comes when the row is chosen, and no travel
  // starts.
  EXPECT_EQ(lastInfo(), "Địa điểm không hợp lệ!");
  EXPECT_FALSE(main().autoXmap().IsXmapRunning);
}

TEST_F(HuntHooks, GoingForAMonsterTheMassacreLeavesAloneIsSaid) {
  const std::string warning = "Quái đang đánh không có trong danh sách tàn sát";
  // The warning needs all three: the massacre on, a list that is not empty, and a tapped kind
  // missing from it. Kind 7 against {3} warns; against {3, 7} it does not, and an empty list
  // leaves no monster out.
  const struct {
    bool tanSat;
    std::vector<int32_t> listed;
    int32_t tapped;
    bool said;
  } cases[] = {
      {true, {3}, 7, true},
      {true, {3, 7}, 7, false},
      {true, {}, 7, false},
      {false, {3}, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapped);
    // Puts a neutral line last, so the warning of the case before cannot be taken for one of this
    // case.
    main().mapState().info1.addInfo("-", 0);
    pick().tanSat = c.tanSat;
    pick().TypeMobsTanSat = c.listed;
    main().features().publish(event::FocusedMobTapped{c.tapped});
    EXPECT_EQ(lastInfo() == warning, c.said);
  }
}

}  // namespace
}  // namespace kvo::test
