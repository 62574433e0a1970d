// The game screen's step: the features and their hotkeys, the camera that follows the own
// character, the bars, the movement report, the dispatch release and the guard around the
// step.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "game/Actions.h"
#include "game/FeatureRegistry.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "text/mResources.h"
#include "wire/Commands.h"
#include "wire/myReader.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/ChatLog.h"
#include "world/MapState.h"
#include "world/World.h"
#include "shell/support/TestScreens.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

using test::GROUND_Y;

constexpr int8_t CHECK_MOVE = -78;

class StepTest : public ::testing::Test {
 protected:
  StepTest() {
    auto me = main().world().myCharz();
    me->cx = me->cxSend = 300;
    me->cy = me->cySend = GROUND_Y;
    gs().cmxLim = 2000;
    gs().cmyLim = 2000;
  }
  ~StepTest() override { mSystem::setClock({}); }
  Main& main() { return world.main(); }
  GameScr& gs() { return main().gameScr(); }
  MapState& map() { return main().mapState(); }

  test::MotionWorld world;
};

TEST_F(StepTest, CameraCoversAQuarterPerStepWithSixteenthCarry) {
  gs().cmx = 100;
  gs().cmtoX = 102;
  gs().cmy = gs().cmtoY = 50;
  gs().updateCamera();
  EXPECT_EQ(gs().cmx, 100);
  EXPECT_EQ(gs().cmdx, 8);
  gs().updateCamera();
  EXPECT_EQ(gs().cmx, 101);
  EXPECT_EQ(gs().cmdx, 0);

  gs().cmx = 0;
  gs().cmtoX = 400;
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    gs().updateCamera();
    seen.push_back(gs().cmx);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{100, 175, 231}));
}

TEST_F(StepTest, CameraIsClampedOnlyOnStepsWhereItMoved) {
  struct {
    int32_t cmx, cmtoX, expected;
  } cases[] = {{30, 0, 24}, {10, 10, 10}, {1990, 2100, 2000}};
  for (const auto& tc : cases) {
    gs().cmx = tc.cmx;
    gs().cmtoX = tc.cmtoX;
    gs().cmdx = 0;
    gs().cmy = gs().cmtoY = 0;
    gs().updateCamera();
    EXPECT_EQ(gs().cmx, tc.expected) << tc.cmx << " -> " << tc.cmtoX;
  }
}

TEST_F(StepTest, CameraHoldsStillWhileAnotherViewIsPainted) {
  gs().isPaintOther = true;
  gs().cmx = 100;
  gs().cmtoX = 500;
  gs().update();
  EXPECT_EQ(gs().cmx, 100);
}

TEST_F(StepTest, TheViewFollowsTheOwnCharacterASixthAhead) {
  gs().gW = 600;
  gs().gW2 = 300;
  gs().gW6 = 100;
  gs().gH23 = 200;
  auto me = main().world().myCharz();
  for (int32_t dir : {1, -1}) {
    me->cdir = dir;
    gs().update();
    EXPECT_EQ(gs().cmtoX, 300 - 300 + dir * 100);
    EXPECT_EQ(gs().cmtoY, GROUND_Y - 200);
  }
  main().gameCanvas().isTouchControl = true;
  gs().update();
  EXPECT_EQ(gs().cmtoX, 0);
}

TEST_F(StepTest, HitPointBarEasesDownByHalves) {
  auto me = main().world().myCharz();
  me->cHP = 40;
  gs().dHP = 100;
  std::vector<int64_t> shown;
  for (int i = 0; i < 8; ++i) {
    gs().update();
    shown.push_back(gs().dHP);
  }
  EXPECT_EQ(shown, (std::vector<int64_t>{70, 55, 48, 44, 42, 41, 40, 40}));
  // An injury holds the bar for 20 steps first; a rise shows at once.
  gs().dHP = 100;
  gs().isInjureHp = true;
  for (int i = 0; i < 20; ++i) gs().update();
  EXPECT_EQ(gs().dHP, 100);
  EXPECT_FALSE(gs().isInjureHp);
  gs().update();
  EXPECT_EQ(gs().dHP, 70);
  me->cHP = 90;
  gs().update();
  EXPECT_EQ(gs().dHP, 90);
}

TEST_F(StepTest, EveryHundredthPositionReportSendsTheSecondsItTook) {
  int64_t now = 1000;
  mSystem::setClock([&] { return now; });
  auto me = main().world().myCharz();
  auto report = [&](int n) {
    for (int i = 0; i < n; ++i) {
      me->cx = me->cx == 300 ? 301 : 300;
      me->cxSend = me->cx == 300 ? 301 : 300;
      main().actions().charMove();
    }
  };
  auto lastCheckMove = [&] {
    const auto& s = world.sent;
    for (size_t i = s.commands.size(); i-- > 0;)
      if (s.commands[i] == CHECK_MOVE) {
        myReader r(s.payloads[i]);
        return r.readInt();
      }
    return -1;
  };
  report(1);
  gs().update();  // the period starts at the first report
  now = 13900;
  report(98);
  gs().update();
  EXPECT_EQ(world.sent.count(CHECK_MOVE), 0);
  report(1);
  gs().update();
  ASSERT_EQ(world.sent.count(CHECK_MOVE), 1);
  EXPECT_EQ(lastCheckMove(), 12);
  // The 101st report starts a new period.
  now = 20000;
  report(1);
  gs().update();
  now = 25500;
  report(99);
  gs().update();
  ASSERT_EQ(world.sent.count(CHECK_MOVE), 2);
  EXPECT_EQ(lastCheckMove(), 5);
}

TEST_F(StepTest, LockTickReleasesDispatchWhenItRunsOut) {
  struct {
    int32_t lockTick;
    bool heldAfter;
  } cases[] = {{1, false}, {2, true}, {0, true}};
  for (const auto& tc : cases) {
    main().controller().isStopReadMessage = true;
    map().lockTick = tc.lockTick;
    gs().update();
    EXPECT_EQ(main().controller().isStopReadMessage.load(), tc.heldAfter) << tc.lockTick;
  }
}

// A monster whose update fails, as a broken entry would.
class BrokenMob : public Mob {
 public:
  void update() override { throw std::runtime_error("broken monster"); }
};

TEST_F(StepTest, AFailureEndsTheRestOfTheStepButNotTheImageRelease) {
  test::LogCapture log;
  auto npc = std::make_shared<Npc>();
  auto item = std::make_shared<ItemMap>(1, nullptr, 100, 100, 200, 200);
  map().vMob.addElement(std::make_shared<BrokenMob>());
  map().vNpc.addElement(npc);
  map().vItemMap.addElement(item);
  gs().spriteCache["/npc/1.png"] = std::nullopt;
  main().gameCanvas().gameTick = 1000;
  gs().runArrow = 0;
  gs().update();
  EXPECT_TRUE(log.contains("[LOI NONG] GameScr.update | broken monster"));
  EXPECT_EQ(npc->cp1, 0);  // never updated
  EXPECT_EQ(item->x, 100);
  EXPECT_EQ(gs().runArrow, 0);
  EXPECT_TRUE(gs().spriteCache.empty());

  map().vMob.removeAllElements();
  gs().update();
  EXPECT_EQ(npc->cp1, 1);
  EXPECT_EQ(item->x, 150);
  EXPECT_EQ(gs().runArrow, 1);
}

// Counts the steps it is given and records the hotkeys it takes.
class HotkeyFeature final : public Feature {
 public:
  std::string_view name() const override { return "Hotkeys"; }
  void step() override { ++steps; }
  bool onHotkey(InputAction action) override {
    taken.push_back(action);
    return true;
  }
  int steps = 0;
  std::vector<InputAction> taken;
};

TEST_F(StepTest, EachStepRunsTheFeaturesAndHandsThemTheHotkeys) {
  HotkeyFeature feature;
  main().features().add(feature);
  GameCanvas& c = main().gameCanvas();
  c.input.keyDown(-26);  // Tab
  c.input.keyDown('q');
  gs().update();
  EXPECT_EQ(feature.steps, 1);
  EXPECT_EQ(feature.taken, (std::vector<InputAction>{InputAction::NextFocus, InputAction::PickItem}));
  EXPECT_FALSE(c.input.pressed(InputAction::NextFocus)) << "a hotkey is used up";

  // The right soft key focuses too, unless a panel is shown (it is the panel's then).
  feature.taken.clear();
  c.input.keyDown(-7);
  gs().update();
  EXPECT_EQ(feature.taken, (std::vector<InputAction>{InputAction::NextFocus}));
  test::FakeLayer panel;
  panel.shown = true;
  c.panel = &panel;
  feature.taken.clear();
  c.input.keyDown(-7);
  gs().update();
  EXPECT_TRUE(feature.taken.empty());
  EXPECT_TRUE(c.input.pressed(InputAction::RightSoft));
  c.panel = nullptr;
  EXPECT_EQ(feature.steps, 3);
  main().features().remove(feature);
}

// Offers a row on every other character's menu and keeps whom it was chosen for.
class CharacterMenuFeature final : public Feature {
 public:
  std::string_view name() const override { return "Report"; }
  void characterMenuRows(int32_t charId, std::vector<MenuRow>& rows) override {
    rows.push_back({"Tố cáo", [this, charId] { chosenFor.push_back(charId); }});
  }
  std::vector<int32_t> chosenFor;
};

TEST_F(StepTest, AnotherPlayersMenuEndsWithTheFeaturesRows) {
  CharacterMenuFeature feature;
  main().features().add(feature);
  ServerUi::Menu asked;
  asked.action = ServerUi::MENU_PLAYER;
  asked.npcId = 77;
  asked.captions = {"Giao dịch"};
  asked.values = {1};
  main().controller().ui().showMenu(asked);
  gs().update();
  ASSERT_TRUE(gs().menu.has_value());
  // The server's entries, the private line, then the rows of the features in their order (the
  // hub's first).
  ASSERT_EQ(gs().menu->entries.size(), 4u);
  EXPECT_EQ(gs().menu->entries[0].caption, "Giao dịch");
  EXPECT_EQ(gs().menu->entries[1].caption, GameScr::PRIVATE_CHAT_ROW);
  EXPECT_EQ(gs().menu->entries[2].caption, "Dịch\nchuyển tới");
  EXPECT_EQ(gs().menu->entries[3].caption, "Tố cáo");
  gs().menu->entries[3].choose();
  EXPECT_EQ(feature.chosenFor, std::vector<int32_t>{77});

  // A menu of an NPC gets no such rows.
  asked.action = 0;
  asked.npcId = 5;
  main().controller().ui().showMenu(asked);
  gs().update();
  ASSERT_TRUE(gs().menu.has_value());
  EXPECT_EQ(gs().menu->entries.size(), 1u);
  main().features().remove(feature);
}

// "Nhắn riêng" on another player's menu opens the chat field under "Chat player": what is
// sent there is a private line to that player (in the message log as sent), never map chat,
// and never a line to the own character.
TEST_F(StepTest, APrivateLineFromAnotherPlayersMenuGoesToThatPlayer) {
  using cmd::toServer::CHAT, cmd::toServer::CHAT_PLAYER;
  main().resources().loadLanguague(0);  // the title "Chat player" is one of the texts
  auto other = std::make_shared<Char>();
  other->charID = 77;
  other->cName = "Bạn Cũ";
  map().vCharInMap.addElement(other);
  ServerUi::Menu asked;
  asked.action = ServerUi::MENU_PLAYER;
  asked.npcId = 77;
  main().controller().ui().showMenu(asked);
  gs().update();
  ASSERT_TRUE(gs().menu.has_value());
  ASSERT_FALSE(gs().menu->entries.empty());
  ASSERT_EQ(gs().menu->entries[0].caption, GameScr::PRIVATE_CHAT_ROW);
  gs().menu->entries[0].choose();
  ChatTextField& field = gs().chatField;
  ASSERT_TRUE(field.isShow());
  EXPECT_EQ(field.title(), "Chat player");
  field.insertText("Chào bạn");
  field.keyPress(-5);  // Enter
  ASSERT_EQ(world.sent.count(CHAT_PLAYER), 1);
  EXPECT_EQ(world.sent.count(CHAT), 0);
  myReader r(world.sent.last(CHAT_PLAYER));
  EXPECT_EQ(r.readInt(), 77);
  EXPECT_EQ(r.readUTF(), "Chào bạn");
  ASSERT_FALSE(main().world().chatLog.lines().empty());
  const ChatLine& logged = main().world().chatLog.lines().back();
  EXPECT_EQ(logged.channel, ChatLine::Channel::PrivateSent);
  EXPECT_EQ(logged.sender, "Bạn Cũ");
  EXPECT_EQ(field.title(), ChatTextField::TITLE_CHAT) << "the field has its own title back";

  // Under the same title to the own character: nothing goes out.
  gs().chatToPlayer(main().world().myCharz()->charID);
  field.insertText("tự nói");
  field.keyPress(-5);
  EXPECT_EQ(world.sent.count(CHAT_PLAYER), 1);
  EXPECT_EQ(world.sent.count(CHAT), 0);
}

TEST_F(StepTest, TheArrowKeysRunAndJumpTheOwnCharacterOnADesktop) {
  GameCanvas& c = main().gameCanvas();
  main().isPC = true;
  auto me = main().world().myCharz();
  me->cspeedGoc = 6;
  me->statusMe = Char::A_STAND;
  me->cdir = 1;
  c.input.keyDown(-4);  // right
  gs().updateKey();
  EXPECT_EQ(me->statusMe, Char::A_RUN);
  EXPECT_EQ(me->cvx, 6);
  gs().update();
  EXPECT_EQ(me->cx, 306);
  // Released, the run ends before the next step moves it.
  c.input.keyUp(-4);
  gs().update();
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  EXPECT_EQ(me->cx, 306);
  c.input.keyDown(-1);  // up
  gs().updateKey();
  EXPECT_EQ(me->statusMe, Char::A_JUMP);
  EXPECT_EQ(me->cvy, -10);
  c.input.keyUp(-1);
  // Nothing moves while the keys are locked (a map change is pending).
  me->statusMe = Char::A_STAND;
  main().world().isLockKey = true;
  c.input.keyDown(-4);
  gs().updateKey();
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  // ... nor while a dialog is open.
  main().world().isLockKey = false;
  c.startOKDlg("Thông báo");
  gs().updateKey();
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  c.endDlg();
  gs().updateKey();
  EXPECT_EQ(me->statusMe, Char::A_RUN);
  // A dialog that opens during a run does not keep the character running once the key is up.
  c.startOKDlg("Thông báo");
  c.input.keyUp(-4);
  gs().update();
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  c.endDlg();
}

}  // namespace
}  // namespace kvo
