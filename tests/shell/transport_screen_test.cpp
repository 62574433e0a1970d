// The travel screen: how the vehicle moves with the trip's time, the paid speed-up and the
// single arrival request.
#include <gtest/gtest.h>

#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "wire/myWriter.h"
#include "shell/GameCanvas.h"
#include "shell/game/TransportScr.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo {
namespace {

// Starts trips by feeding the controller the message a server would send, then steps the travel
// screen by hand and checks its position, its speed-up and what it sends back. The recording
// session is installed before a trip starts, so the arrival request is counted instead of going
// out. The canvas is fixed at 400 by 200, which makes the expected positions plain numbers. Trips
// on the clock need it advanced before each step, while the submarine and the paid ship move with
// the steps alone.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main().service().setSession(&sent);
    main().gameCanvas().w = 400;
    main().gameCanvas().h = 200;
  }
  Main& main() { return *v.main; }
  TransportScr& scr() { return main().transportScr(); }

  // The trip length goes first as a short and the vehicle type follows as a byte. The message
  // number is the same one the arrival request is counted under.
  void start(int16_t maxTime, int8_t type) {
    myWriter w;
    w.writeShort(maxTime);
    w.writeByte(type);
    Message msg(static_cast<int8_t>(-105), *w.getData());
    main().controller().onMessage(msg);
  }
  // One second of steps (50 at 20 ms).
  void second() {
    for (int i = 0; i < 50; ++i) {
      v.engine->advanceClock(20);
      scr().update();
    }
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

TEST_F(TransportTest, TheShipCrossesInMaxTimeAndAsksForTheArrivalOnce) {
  main().world().myCharz()->luong = 0;
  start(10, TransportScr::TYPE_SHIP);
  EXPECT_EQ(main().gameCanvas().currentScreen, &scr());
  EXPECT_EQ(scr().center, nullptr);  // no gems, no speed-up
  second();
  EXPECT_EQ(scr().time, 1);
  scr().update();  // the position follows the elapsed seconds on the next step
  EXPECT_EQ(scr().currSpeed, 1 * 200 / 10);
  // Together with the second above this makes 13 seconds for a 10 second trip, so the steps after
  // the arrival must not send a second request.
  for (int s = 0; s < 12; ++s) second();
  EXPECT_TRUE(scr().transNow);
  EXPECT_EQ(sent.count(-105), 1);
}

TEST_F(TransportTest, ATripWithoutLengthWaitsAndASubmarineMovesOnItsOwn) {
  start(0, TransportScr::TYPE_SHIP);
  for (int s = 0; s < 5; ++s) second();
  EXPECT_EQ(scr().currSpeed, 0);
  EXPECT_EQ(sent.count(-105), 0);

  start(0, TransportScr::TYPE_SUBMARINE);
  EXPECT_EQ(scr().currSpeed, 0);
  // The clock stands still here: ten steps alone give 20, which is 2 per step.
  for (int i = 0; i < 10; ++i) scr().update();
  EXPECT_EQ(scr().currSpeed, 20);
  EXPECT_EQ(scr().cmx, 0);
}

TEST_F(TransportTest, PayingAGemSpeedsTheShipUp) {
  main().world().myCharz()->luong = 3;
  start(100, TransportScr::TYPE_SHIP);
  ASSERT_NE(scr().center, nullptr);
  scr().perform(TransportScr::ACTION_FASTER_YES, {});
  EXPECT_TRUE(scr().isSpeed);
  EXPECT_EQ(scr().center, nullptr);
  for (int i = 0; i < 80; ++i) scr().update();  // 3 per step: 240 >= 200 + 30
  EXPECT_TRUE(scr().transNow);
  EXPECT_EQ(sent.count(-105), 1);
  EXPECT_LE(scr().speed, 80);
}

TEST_F(TransportTest, NoGemsMeansNoSpeedUpEvenWhenAsked) {
  main().world().myCharz()->luong = 0;
  start(100, TransportScr::TYPE_SHIP);
  // With no gems there is no button to press, so the action is called directly to show that it
  // checks the gems itself.
  scr().perform(TransportScr::ACTION_FASTER_YES, {});
  EXPECT_FALSE(scr().isSpeed);
}

}  // namespace
}  // namespace kvo
