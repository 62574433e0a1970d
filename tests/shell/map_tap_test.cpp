// Taps on the map through the game screen's key pass: a single tap walks on the step after
// the release, a second tap 299 ms after that single tap is a double tap and 301 ms a new
// single one; a tap on the focused monster acts at once and does not walk (and says so when
// the massacre leaves its kind alone); a tap on another monster focuses it and also walks; in
// a duel a tap on a bystander walks instead of taking the focus; what a double tap does with
// each object; the invitation's yes button, its frame and a chat popup keep their taps from
// the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "automation/PickMob.h"
#include "game/Fighting.h"
#include "platform/base/mSystem.h"
#include "shell/CanvasLayer.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/SkillPaint.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo::test {
namespace {

class MapTap : public ::testing::Test {
 protected:
  MapTap() {
    mSystem::setClock([this] { return now; });
    main().isPC = false;
    auto me = main().world().myCharz();
    me->cx = me->cxSend = 300;
    me->cy = me->cySend = GROUND_Y;
    gs().cmx = gs().cmy = 0;
  }
  ~MapTap() override { mSystem::setClock({}); }
  Main& main() { return world.main(); }
  GameCanvas& c() { return main().gameCanvas(); }
  GameScr& gs() { return main().gameScr(); }
  // A tap released at this step; then the step's end.
  void tapThenStep(int x, int y) {
    c().pointerPressed(x, y);
    c().pointerReleased(x, y);
    gs().checkClick();
    c().clearKeyPressed();
  }
  void step() {
    gs().checkClick();
    c().clearKeyPressed();
  }
  std::shared_ptr<Mob> addMob(int32_t x) {
    auto m = std::make_shared<Mob>();
    m->x = x;
    m->y = GROUND_Y;
    m->hp = m->maxHp = 100;
    main().mapState().vMob.addElement(m);
    return m;
  }
  std::shared_ptr<Char> addPlayer(int32_t id, int32_t x, int8_t mode) {
    auto c = std::make_shared<Char>();
    c->charID = id;
    c->cx = x;
    c->cy = GROUND_Y;
    c->cTypePk = mode;
    main().mapState().vCharInMap.addElement(c);
    return c;
  }
  // A single tap, then a second one 100 ms after it: a double tap at canvas (x, y).
  void doubleTap(int x, int y) {
    tapThenStep(x, y);
    now += 20;
    step();
    now += 100;
    tapThenStep(x, y);
  }
  int64_t now = 10'000;
  MotionWorld world;
};

// A chat popup that shows.
struct ShownLayer : CanvasLayer {
  bool isShown() const override { return true; }
  void update() override {}
  void paint(mGraphics&) override {}
};

TEST_F(MapTap, ASecondTapWithin299MsOfTheSingleTapIsADoubleTap) {
  for (const int64_t gap : {299, 301}) {
    gs().isWaitingDoubleClick = false;
    const auto me = main().world().myCharz();
    me->hasCurrentMovePoint = false;
    tapThenStep(500, 200);
    EXPECT_FALSE(me->hasCurrentMovePoint) << "the walk waits for the next step";
    now += 20;
    step();
    ASSERT_TRUE(me->hasCurrentMovePoint) << "the single tap walks";
    EXPECT_TRUE(gs().isWaitingDoubleClick);
    now += gap;
    tapThenStep(520, 200);
    EXPECT_EQ(gs().isWaitingDoubleClick, gap > 299) << gap << " ms: a double tap ends the wait";
    now += 20;
    step();
  }
}

TEST_F(MapTap, AReleaseWithNoPressIsNoTap) {
  const auto me = main().world().myCharz();
  tapThenStep(500, 200);
  now += 20;
  step();
  ASSERT_TRUE(me->hasCurrentMovePoint);
  me->hasCurrentMovePoint = false;
  now += 1000;
  c().pointerReleased(560, 200);  // pressed outside the window, let go inside
  gs().checkClick();
  now += 20;
  step();
  EXPECT_FALSE(me->hasCurrentMovePoint);
}

TEST_F(MapTap, ATapOnTheFocusedMonsterActsAtOnceAndAnotherIsFocusedAndWalkedTo) {
  auto focused = std::make_shared<Mob>();
  focused->x = 420;
  focused->y = GROUND_Y;
  focused->hp = focused->maxHp = 100;
  auto other = std::make_shared<Mob>(*focused);
  other->x = 700;
  main().mapState().vMob.addElement(focused);
  main().mapState().vMob.addElement(other);
  const auto me = main().world().myCharz();
  me->mobFocus = focused;

  tapThenStep(420, GROUND_Y - 5);
  EXPECT_TRUE(gs().disableSingleClick) << "the early pass took it";
  step();
  EXPECT_FALSE(gs().isWaitingDoubleClick) << "no single tap followed";

  me->hasCurrentMovePoint = false;
  now += 1000;
  tapThenStep(700, GROUND_Y - 5);
  EXPECT_EQ(me->mobFocus.lock(), other) << "focused on release";
  step();
  EXPECT_TRUE(me->hasCurrentMovePoint) << "and walked to on the next step";
  EXPECT_EQ(me->currentMovePoint.xEnd, 700);
}

// While the massacre hunts only listed kinds, going for another kind is said, and the tap
// still acts.
TEST_F(MapTap, ATapOnAFocusedMonsterTheMassacreLeavesAloneIsSaid) {
  auto mob = std::make_shared<Mob>();
  mob->x = 420;
  mob->y = GROUND_Y;
  mob->hp = mob->maxHp = 100;
  mob->templateId = 3;
  main().mapState().vMob.addElement(mob);
  main().world().myCharz()->mobFocus = mob;
  main().pickMob().tanSat = true;
  main().pickMob().TypeMobsTanSat = {8};
  tapThenStep(420, GROUND_Y - 5);
  EXPECT_EQ(main().mapState().info1.last(), "Quái đang đánh không có trong danh sách tàn sát");
  EXPECT_TRUE(gs().disableSingleClick) << "the tap acted as ever";
}

TEST_F(MapTap, InADuelATapOnABystanderWalksThereInsteadOfTakingTheFocus) {
  constexpr int8_t NORMAL = Char::PK_NORMAL, DUEL = Char::PK_THIDAU, FREE = Char::PK_TUDO;
  struct Case {
    const char* what;
    int8_t myMode;
    bool playerFocused;
    int8_t tappedMode;
    bool walks;  // at the release, and the focus stays
  };
  const Case cases[] = {
      {"a bystander", DUEL, true, NORMAL, true},
      {"a free fighter may be fought", DUEL, true, FREE, false},
      {"another duellist may be fought", DUEL, true, DUEL, false},
      {"no player focused yet", DUEL, false, NORMAL, false},
      {"not in a duel", NORMAL, true, NORMAL, false},
  };
  const auto me = main().world().myCharz();
  for (const Case& tc : cases) {
    main().mapState().vCharInMap.removeAllElements();
    const auto duellist = addPlayer(1, 800, DUEL);
    const auto tapped = addPlayer(2, 500, tc.tappedMode);
    tapped->cvx = 4;
    me->cTypePk = tc.myMode;
    me->clearFocus();
    if (tc.playerFocused) me->FocusManualTo(duellist);
    me->hasCurrentMovePoint = false;
    now += 1000;
    tapThenStep(500, GROUND_Y - 10);
    EXPECT_EQ(me->hasCurrentMovePoint, tc.walks) << tc.what;
    EXPECT_EQ(me->charFocus.lock() == tapped, !tc.walks) << tc.what;
    EXPECT_EQ(tapped->cvx, tc.walks ? 4 : 0) << tc.what << ": a focused character holds still";
    step();
  }
  // The duel's own opponent is focused again, not walked past.
  const auto duellist = main().mapState().vCharInMap.elementAt(0);
  me->cTypePk = DUEL;
  me->FocusManualTo(duellist);
  me->hasCurrentMovePoint = false;
  now += 1000;
  tapThenStep(800, GROUND_Y - 10);
  EXPECT_FALSE(me->hasCurrentMovePoint);
  EXPECT_EQ(me->charFocus.lock(), duellist);
}

TEST_F(MapTap, AReleaseCancelsTheAttackAndACutSkillDoesNotMoveTheFocus) {
  const auto me = main().world().myCharz();
  const auto focused = addMob(700);
  const auto other = addMob(500);
  me->mobFocus = focused;
  me->setSkillPaint(nullptr, 0);
  me->statusMe = Char::A_ATTK;
  me->isAttack = true;
  ASSERT_TRUE(me->skillPaint);
  tapThenStep(500, GROUND_Y - 5);
  EXPECT_FALSE(me->skillPaint);
  EXPECT_FALSE(me->isAttack);
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  EXPECT_EQ(me->mobFocus.lock(), focused) << "the tap only cut the skill short";
  now += 1000;
  step();
  now += 1000;
  tapThenStep(500, GROUND_Y - 5);
  EXPECT_EQ(me->mobFocus.lock(), other) << "with no skill running the tap focuses";
}

TEST_F(MapTap, WhatADoubleTapDoesWithTheObjectUnderIt) {
  const auto me = main().world().myCharz();
  // Acted on: focused and fired at (the double tap's mark of the automatic fire).
  const auto mob = addMob(500);
  doubleTap(500, GROUND_Y - 5);
  EXPECT_EQ(me->mobFocus.lock(), mob);
  EXPECT_EQ(main().mapState().auto_, Fighting::AUTO_DOUBLE_TAP);
  EXPECT_FALSE(me->hasCurrentMovePoint) << "no walk to the tap";

  // The double tap's own choices, on an object the first tap did not focus.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool walks;
  };
  const Case cases[] = {
      {"a monster that may not be attacked", [&] { me->cTypePk = Char::PK_THIDAU; }, true},
      {"kept by the anti-bot question", [&] { main().mapState().capcha.open(std::nullopt, "abc"); }, false},
      {"in a duel, a bystander", [&] {
         me->cTypePk = Char::PK_THIDAU;
         me->FocusManualTo(addPlayer(1, 800, Char::PK_THIDAU));
         mob->x = 900;
         addPlayer(2, 500, Char::PK_NORMAL);
       }, true},
  };
  for (const Case& tc : cases) {
    main().mapState().auto_ = 0;
    main().mapState().capcha.close();
    me->cTypePk = Char::PK_NORMAL;
    me->clearFocus();
    me->hasCurrentMovePoint = false;
    tc.arrange();
    c().pointerPressed(500, GROUND_Y - 5);
    c().pointerReleased(500, GROUND_Y - 5);
    gs().checkDoubleClick();
    c().clearKeyPressed();
    EXPECT_EQ(me->hasCurrentMovePoint, tc.walks) << tc.what;
    EXPECT_NE(main().mapState().auto_, Fighting::AUTO_DOUBLE_TAP) << tc.what << ": not fired at";
  }
}

TEST_F(MapTap, TheInvitationAndAChatPopupKeepTheirTaps) {
  const auto me = main().world().myCharz();
  c().setCanvasSize(400, 240);
  int accepted = 0;
  auto yes = std::make_shared<Command>(main(), "Đồng ý", nullptr, 0);
  yes->callback = [&] { ++accepted; };
  gs().startYesNoPopUp("Mây mời bạn vào bang", yes, nullptr);
  gs().popUpYesNo->update();
  ASSERT_TRUE(gs().yesNoShown());
  // Yes: its action, the invitation closes, and nothing of the map moves.
  tapThenStep(yes->x + 5, yes->y + 5);
  now += 20;
  step();
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(gs().yesNoShown());
  EXPECT_FALSE(me->hasCurrentMovePoint);
  // A tap on the invitation's text is not a walk either.
  gs().startYesNoPopUp("Mây mời bạn vào bang", yes, nullptr);
  gs().popUpYesNo->update();
  now += 1000;
  tapThenStep(gs().popUpYesNo->X + gs().popUpYesNo->W - 10, gs().popUpYesNo->Y + 10);
  now += 20;
  step();
  EXPECT_FALSE(me->hasCurrentMovePoint);
  EXPECT_EQ(accepted, 1);
  // Nor one while a chat popup shows.
  gs().popUpYesNo.reset();
  ShownLayer chat;
  c().currChatPopup = &chat;
  now += 1000;
  tapThenStep(100, 200);
  now += 20;
  step();
  EXPECT_FALSE(me->hasCurrentMovePoint);
  c().currChatPopup = nullptr;
  now += 1000;
  tapThenStep(100, 200);
  now += 20;
  step();
  EXPECT_TRUE(me->hasCurrentMovePoint) << "the same tap walks once nothing keeps it";
}

TEST_F(MapTap, AnInvitationThatRunsOutClosesWithoutItsAction) {
  int accepted = 0;
  auto yes = std::make_shared<Command>(main(), "Đồng ý", nullptr, 0);
  yes->callback = [&] { ++accepted; };
  gs().startYesNoPopUp("Mây muốn thách đấu với bạn", yes, nullptr);
  for (int i = 0; i < 16 && gs().yesNoShown(); ++i) {
    now += 1000;
    gs().update();
  }
  EXPECT_FALSE(gs().yesNoShown());
  EXPECT_EQ(accepted, 0);
}

}  // namespace
}  // namespace kvo::test
