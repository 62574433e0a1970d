// The automatic lucky wheel on a model and an outbox: it opens the keeper's wheel once and
// waits for the screen, spins while the gold is above its floor, stops on q, a full bag or the
// floor, and a full chest is emptied by a worker that says when it is done.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "automation/support/HubHarness.h"
#include "wire/Commands.h"
#include "wire/messages/Play.h"
#include "wire/messages/Shop.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;

// Copies all commands but the dropped one in their order, so the tests can compare whole sequences
// although the character's moves are mixed in.
std::vector<int8_t> without(const std::vector<int8_t>& commands, int8_t dropped) {
  std::vector<int8_t> kept;
  for (int8_t c : commands)
    if (c != dropped) kept.push_back(c);
  return kept;
}

// Starts with everything the wheel needs: its map, the keeper 20 away from the character, gold
// above the floor and the feature switched on. A test then takes away one condition at a time.
class Wheel : public ::testing::Test {
 protected:
  Wheel() {
    h.v.tileMap.mapID = ModFunc::WHEEL_MAP;
    me = h.v.meAs(1, 300, 200);
    me->xu = 300'000'000;
    h.v.addNpc(ModFunc::WHEEL_NPC)->cx = 320;
    h.mod->isAutoVQMM = true;
    h.advance(10'000);
  }
  // One round of the scheduler a second later; what it sent (moves aside).
  std::vector<int8_t> second() {
    // Emptied before the round, so both the returned list and a later sent.last() speak of this
    // round alone. Commands and payloads are cleared together to keep them in step.
    h.v.sent.commands.clear();
    h.v.sent.payloads.clear();
    // Exactly one scheduler interval, so work done every second falls due once per call.
    h.advance(ModFunc::EVERY_SECOND_MS);
    h.mod->Update();
    return without(h.v.sent.commands, toServer::CHAR_MOVE);
  }
  // Stands in for the arrival of the wheel's screen. Until this event the hub only waits; after it
  // the hub may spin.
  void screenShown() { h.mod->onEvent(event::LuckyRoundShown{}); }

  HubHarness h;
  std::shared_ptr<Char> me;
};

// Opening takes two menu choices in a row. Emptying the chest starts with the same three commands
// and differs in the payload of the last choice: 0 here, 1 there.
const std::vector<int8_t> OPENING = {toServer::OPEN_MENU, toServer::CONFIRM_MENU, toServer::CONFIRM_MENU};
const std::vector<int8_t> SPIN = {toServer::OPEN_MENU, toServer::CRACK_BALL};

TEST_F(Wheel, OpensTheKeepersWheelOnceAndSpinsWhenTheScreenShows) {
  EXPECT_EQ(second(), OPENING);
  EXPECT_EQ(h.v.sent.last(toServer::CONFIRM_MENU), encode(messages::MenuChoice{ModFunc::WHEEL_NPC, 0}));
  EXPECT_TRUE(h.mod->isOpenThuongDe);
  // While isOpenThuongDe is set the hub sends nothing, since a second request would open the menu
  // again on top of the first.
  EXPECT_TRUE(second().empty()) << "the screen is still on its way";
  screenShown();
  EXPECT_FALSE(h.mod->isOpenThuongDe);
  EXPECT_EQ(second(), SPIN);
  EXPECT_EQ(h.v.sent.last(toServer::CRACK_BALL), (ByteArray{2, 7}));
}

TEST_F(Wheel, AScreenThatNeverComesIsAskedForAgain) {
  EXPECT_EQ(second(), OPENING);
  // The loop covers the rounds that end before the wait is over: for a wait of n rounds, n - 1 are
  // silent. The next one lands on the limit itself and must ask again.
  for (int64_t waited = ModFunc::EVERY_SECOND_MS; waited < ModFunc::WHEEL_OPEN_WAIT_MS; waited += ModFunc::EVERY_SECOND_MS)
    EXPECT_TRUE(second().empty());
  EXPECT_EQ(second(), OPENING);
}

TEST_F(Wheel, TheScreenGoesWithTheMapAndTheGameScreenAndSoDoesTheEmptying) {
  screenShown();
  h.mod->onEvent(event::MapEntered{});
  EXPECT_FALSE(h.mod->isPaintThuongDe);
  EXPECT_EQ(second(), OPENING) << "the new map's wheel is asked for";
  // Needed again, because entering the map took the screen away and the second half must show that
  // leaving the game screen does so too.
  screenShown();
  h.mod->onEvent(event::InfoLine{"Rương vòng quay đã đầy"});
  ASSERT_TRUE(h.mod->isCollectAll);
  h.mod->onEvent(event::GameScreenLeft{});
  EXPECT_FALSE(h.mod->isPaintThuongDe);
  EXPECT_FALSE(h.mod->isCollectAll);
}

// Falling to the floor or holding q switches the feature off with a notice, while another map or a
// chest being emptied only pauses it. The floor itself already stops the wheel; one gold more
// still spins.
TEST_F(Wheel, StopsAtTheGoldFloorOrOnQAndWaitsElsewhere) {
  struct Case {
    const char* name;
    int32_t map;
    int64_t gold;
    bool q, collecting;
    std::vector<int8_t> sent;
    bool stillOn;
  };
  const Case cases[] = {
      {"one gold above the floor", ModFunc::WHEEL_MAP, ModFunc::WHEEL_GOLD_FLOOR + 1, false, false, SPIN, true},
      {"the floor exactly", ModFunc::WHEEL_MAP, ModFunc::WHEEL_GOLD_FLOOR, false, false, {}, false},
      {"q held", ModFunc::WHEEL_MAP, 1'000'000'000, true, false, {}, false},
      {"another map", 5, 1'000'000'000, false, false, {}, true},
      {"the chest being emptied", ModFunc::WHEEL_MAP, 1'000'000'000, false, true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every condition is set anew, since an earlier case may have switched the wheel off. The
    // screen is shown again as well, or the hub would open the menu where a spin is expected.
    h.mod->isAutoVQMM = true;
    h.mod->isCollectAll = c.collecting;
    h.v.tileMap.mapID = c.map;
    me->xu = c.gold;
    h.host.q = c.q;
    screenShown();
    EXPECT_EQ(second(), c.sent);
    EXPECT_EQ(h.mod->isAutoVQMM, c.stillOn);
    // Looked at only after a stop, as the other cases are not expected to produce a notice.
    if (!c.stillOn) {
      EXPECT_EQ(h.lastInfo(), "Đã tắt Auto VQMM (2)");
    }
  }
}

// With the wheel off both lines are left alone and onEvent returns false. With it on, a full bag
// ends the wheel, whereas a full chest keeps it on and starts the emptying.
TEST_F(Wheel, ServerLinesStopTheWheelOrEmptyTheChestOnlyWhileItRuns) {
  struct Case {
    const char* line;
    bool wheelOn, taken, collecting, stillOn;
  };
  // The case that starts the emptying stands last: isCollectAll is not reset between cases, so it
  // would still be set for a row after it that expects false.
  const Case cases[] = {
      {"Hành trang đã đầy", true, true, false, false},
      {"Hành trang đã đầy", false, false, false, false},
      {"Rương vòng quay đã đầy, hãy lấy vật phẩm ra trước", false, false, false, false},
      {"Rương vòng quay đã đầy, hãy lấy vật phẩm ra trước", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.wheelOn ? ", wheel on" : ", wheel off"));
    h.mod->isAutoVQMM = c.wheelOn;
    EXPECT_EQ(h.mod->onEvent(event::InfoLine{c.line}), c.taken);
    EXPECT_EQ(h.mod->isCollectAll, c.collecting);
    EXPECT_EQ(h.mod->isAutoVQMM, c.stillOn);
    if (c.wheelOn && !c.stillOn) {
      EXPECT_EQ(h.lastInfo(), "Hành trang đầy, đã tắt Auto VQMM (1)");
    }
  }
}

TEST_F(Wheel, TheFullChestIsEmptiedIntoTheBagOnceAndTheWorkerSaysSo) {
  h.v.sent.commands.clear();
  h.v.sent.payloads.clear();
  h.mod->onEvent(event::InfoLine{"Rương vòng quay đã đầy"});
  h.mod->onEvent(event::InfoLine{"Rương vòng quay đã đầy"});  // one worker at a time
  // The manual clock stands still here and the worker is given real time. The deadline turns a
  // worker that never finishes into a failed check instead of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (h.mod->isCollectAll && std::chrono::steady_clock::now() < deadline) {
    h.mod->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(h.mod->isCollectAll);
  EXPECT_EQ(h.lastInfo(), "Đã cất hết vào rương Thượng Đế");
  // A single sequence although the line came twice. No spin is mixed in, even with the wheel
  // switched on, because the wheel rests while isCollectAll is set.
  EXPECT_EQ(without(h.v.sent.commands, toServer::CHAR_MOVE),
            (std::vector<int8_t>{toServer::OPEN_MENU, toServer::CONFIRM_MENU, toServer::CONFIRM_MENU, toServer::BUY_ITEM}));
  EXPECT_EQ(h.v.sent.last(toServer::CONFIRM_MENU), encode(messages::MenuChoice{ModFunc::WHEEL_NPC, 1}));
  EXPECT_EQ(h.v.sent.last(toServer::BUY_ITEM), encode(messages::BuyRequest{messages::BuyRequest::TAKE_ALL, 0, 0}));
}

}  // namespace
}  // namespace kvo::test
