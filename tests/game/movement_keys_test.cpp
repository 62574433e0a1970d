// The movement keys over the own character's action states: one table of rows (turn, run,
// jump, climb, glide into a flight, fly, move while attacking, the diagonals, the locks),
// the fire key in each state, the last keys of the pass, and the run that ends with its key.
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/Actions.h"
#include "game/Fighting.h"
#include "game/GameUi.h"
#include "game/InputBinder.h"
#include "game/MovementKeys.h"
#include "protocol/support/HandlerHarness.h"
#include "text/T1.h"
#include "text/mResources.h"
#include "wire/Commands.h"
#include "world/Pace.h"

namespace kvo::test {
namespace {

using dispatch::Harness;

constexpr int32_t GROUND = 240, SPEED = 6;

class KeysUi : public GameUi {
 public:
  // Keeps a reference to the same array the InputBinder reads, so clearing the presses here is
  // seen by the keys under test. The array must outlive this object.
  explicit KeysUi(KeySlotArray& pressed) : pressed_(pressed) {}
  void startWaitDlg() override {}
  void clearKeyHold() override {}
  // The one clearing request that acts on real state. The other overrides are inert, or return
  // fixed answers, such as no dialog and no busy input, so that nothing outside the keys holds a
  // pass back.
  void clearKeyPressed() override { pressed_.fill(false); }
  void walkEnded() override { ++walksEnded; }
  MapView view() const override { return {0, 0, 1000, 300}; }
  void showOk(const std::string&) override {}
  void showMenu(GameMenu) override {}
  bool inputBusy() const override { return false; }
  bool yesNoShown() const override { return false; }
  bool isTouch() const override { return false; }
  void markObject(int32_t, int32_t) override {}
  int walksEnded = 0;

 private:
  KeySlotArray& pressed_;
};

class Keys : public ::testing::Test {
 protected:
  // Builds the ground before placing the character. Row 10 of the 40-column grid becomes a
  // walkable top, its cells found as row * width + column, so column 3 is index 403. The character
  // then stands at y = GROUND on that row.
  Keys() {
    T1::load(texts, {});
    std::vector<uint8_t> cells(40 * 16, 0);
    v.tileMap.setGrid(40, 16, cells);
    for (int x = 0; x < 40; ++x) v.tileMap.types[static_cast<size_t>(10 * 40 + x)] = TileMap::T_TOP;
    me = v.meAs(1, 300, GROUND);
    // The expected speeds in the tests are written in terms of SPEED, so this base speed and the
    // constant have to stay equal.
    me->cspeedGoc = SPEED;
  }
  // Goes through slotOf, so the slot depends on the binder's current mapping. A test that changes
  // `desktop` has to do so before calling this. Slots held earlier stay held until the array is
  // filled with false.
  void hold(std::initializer_list<InputAction> actions) {
    for (InputAction a : actions) held[static_cast<size_t>(input.slotOf(a))] = true;
  }
  void press(std::initializer_list<InputAction> actions) {
    for (InputAction a : actions) pressed[static_cast<size_t>(input.slotOf(a))] = true;
  }
  // Counts the move messages since the fixture was built, not since the last pass, so tests
  // compare it with a count taken beforehand.
  int reports() const { return v.sent.count(cmd::toServer::CHAR_MOVE); }

  // The declaration order matters. Members are constructed from top to bottom and the later ones
  // take references to the earlier ones: the binder needs the key arrays, Actions needs the ui,
  // Fighting needs Actions, and the keys need them all.
  Harness v;
  mResources texts;
  KeySlotArray pressed{}, held{}, released{};
  // Handed to the binder at construction but changed later by the phone test, which expects the
  // next pass to follow the new value.
  bool desktop = true;
  InputBinder input{pressed, held, released, desktop};
  KeysUi ui{pressed};
  std::atomic<bool> dispatchHeld{false};
  Pace pace;
  Actions actions{v.world, v.mapState, v.tileMap, v.popUps, v.service, dispatchHeld, ui};
  Fighting fighting{v.world, v.mapState, v.tileMap, v.popUps, v.service, actions, ui, texts};
  MovementKeys keys{v.world, v.mapState, pace, input, fighting, actions, ui};
  std::shared_ptr<Char> me;
};

using A = InputAction;

TEST_F(Keys, TheKeyTableByActionState) {
  // Rows fill this by position, so the order of the fields is part of the table. {false, 0, 0, 0,
  // 0, true} reaches lockMove as its sixth value, and a bare {} leaves a grounded character
  // without flight or mana. New fields belong at the end.
  struct Before {
    bool canFly = false;
    int32_t mp = 0, cp1 = 0, cvy = 0, bonus = 0;
    bool lockMove = false, farFromReport = false;
  };
  // The state wanted after one pass. `reports` is how many move messages that pass added, not a
  // running total.
  struct After {
    int32_t state, dir, cvx, cvy, cp1, reports;
  };
  struct Case {
    const char* what;
    int32_t state, dir;
    std::vector<InputAction> held;
    Before before;
    After after;
  };
  const int32_t S = Char::A_STAND, R = Char::A_RUN, J = Char::A_JUMP, F = Char::A_FALL, Y = Char::A_FLY,
                K = Char::A_ATTK;
  // Neighbouring rows pin the limits. A climb needs flight, mana, cp1 below 8 and cvy of at least
  // -3: from cp1 3 and cvy -3 it gives cp1 4 and cvy -7, while cvy -4 leaves both alone. A glide
  // step takes cp1 from 5 to 6 at fall speed 6, but at 7 it turns into flight and cp1 returns to
  // 0. A turn changes only the direction, so cvx keeps the value it had.
  const Case cases[] = {
      // standing
      {"standing, the other side: only a turn", S, -1, {A::Right}, {}, {S, 1, 0, 0, 0, 0}},
      {"standing, its own side: a run, reported", S, 1, {A::Right}, {}, {R, 1, SPEED, 0, 0, 1}},
      {"standing, left: a run to the left", S, -1, {A::Left}, {}, {R, -1, -SPEED, 0, 0, 1}},
      {"standing, up: a jump straight up", S, 1, {A::Up, A::Right}, {}, {J, 1, 0, -10, 0, 1}},
      {"standing, up-left: a jump to the left", S, 1, {A::UpLeft}, {}, {J, -1, -4, -10, 0, 1}},
      {"standing, up-right: a jump to the right", S, -1, {A::UpRight}, {}, {J, 1, 4, -10, 0, 1}},
      {"standing, move locked: turns, neither runs", S, -1, {A::Right}, {false, 0, 0, 0, 0, true}, {S, 1, 0, 0, 0, 0}},
      {"standing, move locked: ... nor runs on its side", S, 1, {A::Right}, {false, 0, 0, 0, 0, true}, {S, 1, 0, 0, 0, 0}},
      {"standing, move locked: ... nor jumps", S, 1, {A::Up}, {false, 0, 0, 0, 0, true}, {S, 1, 0, 0, 0, 0}},
      // running
      {"running, up: a jump keeping the run's speed", R, 1, {A::Up}, {}, {J, 1, SPEED, -10, 0, 1}},
      {"running, up-left: a jump to the left", R, 1, {A::UpLeft}, {}, {J, -1, -4, -10, 0, 1}},
      {"running, up-right: a jump to the right", R, 1, {A::UpRight}, {}, {J, 1, 4, -10, 0, 1}},
      {"running, its side: the bonus speed adds", R, 1, {A::Right}, {false, 0, 0, 0, 2}, {R, 1, SPEED + 2, 0, 0, 0}},
      {"running left, the bonus speed adds too", R, -1, {A::Left}, {false, 0, 0, 0, 2}, {R, -1, 2 - SPEED, 0, 0, 0}},
      {"running, the other side: a turn", R, 1, {A::Left}, {}, {R, -1, SPEED, 0, 0, 0}},
      // jumping
      {"jumping, steered to its side", J, 1, {A::Right}, {false, 0, 0, -5}, {J, 1, SPEED, -5, 0, 0}},
      {"jumping, the other side: a turn", J, 1, {A::Left}, {false, 0, 0, -5}, {J, -1, SPEED, -5, 0, 0}},
      {"jumping, up-left steers left", J, -1, {A::UpLeft}, {false, 0, 0, -5}, {J, -1, -SPEED, -5, 0, 0}},
      {"jumping, up with flight and mana: a climb", J, 1, {A::Up}, {true, 1, 3, -3}, {J, 1, SPEED, -7, 4, 0}},
      {"jumping, still rising fast: no climb", J, 1, {A::Up}, {true, 1, 3, -4}, {J, 1, SPEED, -4, 3, 0}},
      {"jumping, the eighth climb is the last", J, 1, {A::Up}, {true, 1, 7}, {J, 1, SPEED, -7, 8, 0}},
      {"jumping, no ninth climb", J, 1, {A::Up}, {true, 1, 8}, {J, 1, SPEED, 0, 8, 0}},
      {"jumping, no mana: no climb", J, 1, {A::Up}, {true}, {J, 1, SPEED, 0, 0, 0}},
      {"jumping, cannot fly: no climb", J, 1, {A::Up}, {false, 50}, {J, 1, SPEED, 0, 0, 0}},
      // falling
      {"falling, up with flight: a new jump", F, 1, {A::Up}, {true, 5, 4, 5}, {J, 1, SPEED, -10, 0, 0}},
      {"falling far from the last report: reported", F, 1, {A::Up}, {true, 5, 0, 5, 0, false, true}, {J, 1, SPEED, -10, 0, 1}},
      {"falling, up without flight: nothing", F, 1, {A::Up}, {false, 5, 0, 5}, {F, 1, SPEED, 5, 0, 0}},
      {"falling sideways counts the glide", F, -1, {A::Left}, {false, 0, 2, 7}, {F, -1, -SPEED, 7, 3, 0}},
      {"the sixth glide step at fall speed 7 flies", F, 1, {A::Right}, {false, 0, 5, 7}, {Y, 1, SPEED, 0, 0, 0}},
      {"a slower fall glides on", F, 1, {A::Right}, {false, 0, 5, 6}, {F, 1, SPEED, 6, 6, 0}},
      {"falling, the other side: a turn", F, 1, {A::Left}, {false, 0, 5, 7}, {F, -1, SPEED, 7, 5, 0}},
      // flying
      {"flying, its side: a pixel faster than running", Y, 1, {A::Right}, {true, 5}, {Y, 1, SPEED + 1, 0, 0, 0}},
      {"flying left likewise", Y, -1, {A::Left}, {true, 5}, {Y, -1, -SPEED - 1, 0, 0, 0}},
      {"flying, up: a jump in the air", Y, 1, {A::Up}, {true, 5, 3}, {J, 1, SPEED, -10, 0, 0}},
      {"flying without mana: the keys do nothing", Y, 1, {A::Right}, {true}, {Y, 1, SPEED, 0, 0, 0}},
      // attacking
      {"attacking, its side: 2 slower than running", K, 1, {A::Right}, {}, {K, 1, SPEED - 2, 0, 0, 0}},
      {"attacking, left likewise", K, -1, {A::Left}, {}, {K, -1, 2 - SPEED, 0, 0, 0}},
      {"attacking, the other side: a turn", K, 1, {A::Left}, {}, {K, -1, SPEED, 0, 0, 0}},
      // other states
      {"dead: no key moves", Char::A_DEAD, 1, {A::Right, A::Up}, {}, {Char::A_DEAD, 1, SPEED, 0, 0, 0}},
  };
  // The rows share one character, so each field a row depends on is set again here. A field added
  // to the keys' conditions needs a reset too, or one row's result leaks into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    held.fill(false);
    const int before = reports();
    me->statusMe = c.state;
    me->cdir = c.dir;
    // A speed to see whether the row set it: the run's in the running rows, else a marker.
    me->cvx = c.state == R ? c.dir * SPEED : (c.state == S ? 0 : SPEED);
    me->cvy = c.before.cvy;
    me->cp1 = c.before.cp1;
    me->canFly = c.before.canFly;
    me->cMP = c.before.mp;
    me->cBonusSpeed = c.before.bonus;
    me->isLockMove = c.before.lockMove;
    me->cx = 300;
    me->cy = GROUND;
    // Puts the last reported x either 150 or 10 away from x = 300. The two falling rows that jump
    // show the difference: the near one sends nothing and the far one sends a report. Standing
    // jumps and runs report even from 10 away.
    me->cxSend = c.before.farFromReport ? 150 : 290;
    me->cySend = GROUND;
    for (InputAction a : c.held) hold({a});
    keys.pass(1);
    EXPECT_EQ(me->statusMe, c.after.state);
    EXPECT_EQ(me->cdir, c.after.dir);
    EXPECT_EQ(me->cvx, c.after.cvx);
    EXPECT_EQ(me->cvy, c.after.cvy);
    EXPECT_EQ(me->cp1, c.after.cp1);
    // Subtracting the earlier count isolates this row, as the outbox is never emptied between
    // rows.
    EXPECT_EQ(reports() - before, c.after.reports);
  }
}

TEST_F(Keys, TheSameRowsReadThePadSlotsOnAPhone) {
  desktop = false;
  // Facing right already, so the right key starts a run at once. Facing left, the first pass would
  // only turn the character.
  me->cdir = 1;
  held[6] = true;  // the pad's 6
  keys.pass(1);
  EXPECT_EQ(me->statusMe, Char::A_RUN);
  // Back to standing, so that a run in the second pass could come only from slot 24.
  me->statusMe = Char::A_STAND;
  held.fill(false);
  held[24] = true;  // the desktop's right arrow means nothing here
  keys.pass(1);
  EXPECT_EQ(me->statusMe, Char::A_STAND);
}

TEST_F(Keys, TheDiagonalsWaitForTheAntiBotQuestion) {
  // With the question open, up-left must do nothing in either state. In the table the same key
  // makes both a standing and a running character jump to the left.
  v.map().capcha.open(std::nullopt, "abc");
  for (int32_t state : {Char::A_STAND, Char::A_RUN}) {
    me->statusMe = state;
    me->cdir = 1;
    held.fill(false);
    hold({A::UpLeft});
    keys.pass(1);
    EXPECT_EQ(me->statusMe, state) << state;
    EXPECT_EQ(me->cdir, 1);
  }
}

TEST_F(Keys, ASideKeyStopsAutoPlayAndTakesOverAWalk) {
  v.map().isAutoPlay = true;
  // The target lies to the right, at 600, while the held key points left, so the final direction
  // shows that the key won over the walk. The point and its flag are separate fields and both are
  // set.
  me->currentMovePoint = MovePoint{600, GROUND, 0, 0};
  me->hasCurrentMovePoint = true;
  me->statusMe = Char::A_RUN;
  hold({A::Left});
  keys.pass(1);
  EXPECT_FALSE(v.map().isAutoPlay);
  EXPECT_FALSE(me->hasCurrentMovePoint);
  EXPECT_EQ(ui.walksEnded, 1);
  EXPECT_EQ(me->cdir, -1);
}

TEST_F(Keys, ARunEndsWhenItsKeyIsReleased) {
  hold({A::Right});
  keys.pass(1);
  ASSERT_EQ(me->statusMe, Char::A_RUN);
  // The key is still held, so this call must leave the run alone. It forms the control for the
  // release below.
  keys.endRunWithoutSideKey();
  EXPECT_EQ(me->statusMe, Char::A_RUN) << "held on";
  // Moves the character off the position reported when the run began, so that stopping has a new
  // place to report.
  me->cx += SPEED;
  held.fill(false);
  const int before = reports();
  keys.endRunWithoutSideKey();
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  EXPECT_EQ(me->cvx, 0);
  EXPECT_EQ(reports() - before, 1) << "where it stopped";
  // A walk to a point runs on without a key.
  me->statusMe = Char::A_RUN;
  me->hasCurrentMovePoint = true;
  keys.endRunWithoutSideKey();
  EXPECT_EQ(me->statusMe, Char::A_RUN);
}

TEST_F(Keys, DownDropsAHoverAndStarUsesAPotionAndThePressesAreUsedUp) {
  me->statusMe = Char::A_FALL;
  me->delayFall = 30;
  // Left is pressed without being held. It is there to show that a press with no use in this state
  // is dropped as well.
  press({A::Down, A::UsePotion, A::Left});
  keys.pass(1);
  EXPECT_EQ(me->delayFall, 0);
  // Checks the whole array and not just the three slots set above, since a leftover press would
  // act in a later pass.
  for (bool p : pressed) EXPECT_FALSE(p);
}

// Right stays held through three passes, which end in stand, stand and run. The skill choice
// blocks the first and the fire press blocks the second, so the run in the third proves that the
// held key was delayed and not lost.
TEST_F(Keys, FireIsOnlyUsedUpWhileAttackingOrChoosingASkill) {
  // Standing while a skill was just chosen: nothing of the row happens, not even a run.
  me->cdir = 1;
  fighting.doSeleckSkillFlag = true;
  hold({A::Right});
  press({A::Fire});
  keys.pass(1);
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  EXPECT_FALSE(fighting.doSeleckSkillFlag) << "the pass ends the choice";
  // Fire ends the standing row: the held side key waits for the next pass.
  press({A::Fire});
  keys.pass(1);
  EXPECT_EQ(me->statusMe, Char::A_STAND);
  EXPECT_FALSE(input.pressed(A::Fire));
  keys.pass(1);
  EXPECT_EQ(me->statusMe, Char::A_RUN);
}

}  // namespace
}  // namespace kvo::test
