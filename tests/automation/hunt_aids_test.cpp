// The boss aids and the go-back trip: which characters are bosses for the line, the focus and
// the sweep, the sweep's zones, and the trip's order, pacing and its stop with the switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/HuntAids.h"

namespace kvo {
namespace {

// Tests which characters count as bosses, the zone sweep and the go-back trip against two
// in-memory games. Both fakes write the requests they receive into a log, so one comparison covers
// what was asked and in which order. What the code under test reads back, such as characters, map,
// zone and clock, sits in public fields the test changes between steps. FakeSweep carries out a
// zone change at once, while FakeGoBack merely records it, so there the test must play the
// server's part. No real time passes.
std::shared_ptr<Char> character(int32_t id, const std::string& name, int8_t pk) {
  auto c = std::make_shared<Char>();
  c->charID = id;
  c->cName = name;
  c->cTypePk = pk;
  return c;
}

TEST(BossAids, WhichCharactersAreBosses) {
  // The others each miss on one point: the second by the first letter of its name, the player by a
  // positive id, the last by a fight type of 0 instead of 5.
  const auto named = character(-1000, "Mãng Xà Núi", 5), dotted = character(-1001, "Đại Bàng", 5),
             player = character(12, "Người Chơi Tự Do", 5), calm = character(-1002, "Người Tuyết Già", 0);
  EXPECT_TRUE(isMarkedBoss(*named));
  EXPECT_FALSE(isMarkedBoss(*dotted)) << "no line or focus for a name beginning with Đ";
  EXPECT_TRUE(isBoss(*dotted)) << "the sweep still finds it";
  EXPECT_FALSE(isMarkedBoss(*player)) << "a player in the free mode";
  EXPECT_FALSE(isBoss(*calm));
  // The wanted character stands last, behind three that fail the test, so the result comes from
  // the check and not from the position in the list.
  EXPECT_EQ(bossToFocus({player, dotted, calm, named}), named);
  EXPECT_EQ(bossToFocus({player, dotted}), nullptr);
}

// A zone count of 0 stands for a zone list that has not arrived yet.
class FakeSweep : public SweepGame {
 public:
  const std::vector<std::shared_ptr<Char>>& chars() const override { return people; }
  bool quitHeld() const override { return quit; }
  int zoneCount() const override { return zones; }
  int currentZone() const override { return zone; }
  bool mapLoading() const override { return false; }
  void openZoneList() override { log.push_back("zones?"); }
  void requestChangeZone(int z) override {
    log.push_back("zone " + std::to_string(z));
    // Takes effect within the request, so the next step already finds itself in the zone it asked
    // for and has nothing to wait for.
    zone = z;
  }
  void foundSound() override { log.push_back("ding"); }
  void addInfo(const std::string& text) override { log.push_back(text); }
  std::vector<std::shared_ptr<Char>> people;
  bool quit = false;
  int zones = 0, zone = 0;
  std::vector<std::string> log;
};

TEST(BossAids, TheSweepCyclesTheZonesUntilTheBossStandsThere) {
  FakeSweep game;
  struct {
    bool isdoBoss = true;
    std::string bossCanDo;
    int32_t zoneMacDinh = 0;
  } sweep;
  const auto step = [&] { DoBoss(game, sweep.isdoBoss, sweep.bossCanDo, sweep.zoneMacDinh); };
  step();
  // With no name to look for the sweep switches itself off, so the switch has to be set again
  // before the next part.
  EXPECT_EQ(game.log, std::vector<std::string>{"Chưa nhập boss cần tìm"});
  EXPECT_FALSE(sweep.isdoBoss);

  game.log.clear();
  sweep.isdoBoss = true;
  // Lower case and shorter than the name that appears later, "Đại Bàng Núi": the match ignores
  // case and accepts a part of the name.
  sweep.bossCanDo = "đại bàng";
  step();
  EXPECT_EQ(game.log, std::vector<std::string>{"zones?"}) << "the zone list first";
  game.zones = 3;
  game.log.clear();
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(game.log, (std::vector<std::string>{"zone 0", "zone 1", "zone 2", "zone 0"})) << "round and back to 0";
  // The boss is looked for before the next zone is asked for, so this step logs no zone request.
  game.people.push_back(character(-1001, "Đại Bàng Núi", 5));
  game.log.clear();
  step();
  EXPECT_EQ(game.log, (std::vector<std::string>{"ding", "Đã tìm thấy boss"}));
  EXPECT_FALSE(sweep.isdoBoss);
  // Back at 0, so a later search begins with the first zone again.
  EXPECT_EQ(sweep.zoneMacDinh, 0);
}

class FakeGoBack : public GoBackGame {
 public:
  int64_t now() const override { return clock; }
  int mapId() const override { return map; }
  int zone() const override { return zoneNo; }
  int homeMap() const override { return 21; }
  bool magicTreeHasPeas() const override { return peas; }
  void askMagicTree() override { log.push_back("tree"); }
  void pressConfirm() override { log.push_back("confirm"); }
  const std::vector<std::shared_ptr<ItemMap>>& items() const override { return ground; }
  void walkTo(int x) override { log.push_back("walk " + std::to_string(x)); }
  void pickItem(int32_t id) override { log.push_back("pick " + std::to_string(id)); }
  void travelTo(int m) override { log.push_back("travel " + std::to_string(m)); }
  void requestChangeZone(int z) override { log.push_back("zone " + std::to_string(z)); }
  void moveTo(int x, int y) override { log.push_back("moveTo " + std::to_string(x) + "," + std::to_string(y)); }
  void startAutoPlay() override { log.push_back("autoplay"); }
  int64_t clock = 0;
  int map = 21, zoneNo = 0;
  bool peas = true;
  std::vector<std::shared_ptr<ItemMap>> ground;
  std::vector<std::string> log;
};

TEST(GoBack, TheTripGoesBackToItsPointInOrder) {
  FakeGoBack game;
  auto bean = std::make_shared<ItemMap>();
  bean->itemMapID = 4;
  bean->x = 300;
  game.ground.push_back(bean);
  GoBackTrip trip;
  // Map 2, zone 1, x 640, y 288, started at clock 0; the same numbers come back in the travel,
  // zone and moveTo entries below.
  trip.start({2, 1, 640, 288}, 0);
  game.clock = 4'950;
  trip.step(game, true);
  EXPECT_TRUE(game.log.empty()) << "the first wait";
  bool arrived = false;
  // The bound allows 600 × 50 ms, 30 seconds of game time, so a trip that gets stuck fails the
  // check after the loop and does not hang the test.
  for (int i = 0; i < 600 && trip.running(); ++i) {
    game.clock += 50;
    // Arrival is held back until after 15 s. The log still has a single "travel 2", so the journey
    // is asked for once and then waited for.
    if (game.log.size() > 0 && game.log.back() == "travel 2" && !arrived && game.clock > 15'000) {
      game.map = 2;  // the journey's arrival, some time later
      arrived = true;
    }
    // The zone answer is held back too, and here the request is repeated, hence two "zone 1"
    // entries before the move.
    if (!game.log.empty() && game.log.back() == "zone 1" && game.clock > 17'000) game.zoneNo = 1;
    trip.step(game, true);
  }
  EXPECT_FALSE(trip.running());
  EXPECT_EQ(game.log, (std::vector<std::string>{"tree", "confirm", "walk 300", "pick 4", "travel 2", "zone 1", "zone 1", "moveTo 640,288",
                                                "autoplay"}));
}

TEST(GoBack, TheTripEndsWhenItsSwitchGoesOff) {
  FakeGoBack game;
  // Without peas the trip skips the tree, the confirmation and the walk to the bean.
  game.peas = false;
  GoBackTrip trip;
  trip.start({2, 1, 640, 288}, 0);
  game.clock = 6000;
  trip.step(game, true);
  EXPECT_TRUE(trip.running());
  trip.step(game, false);
  EXPECT_FALSE(trip.running());
  // Turning the switch on again does not revive a stopped trip, however much time has passed; it
  // takes a new start().
  game.clock = 60'000;
  trip.step(game, true);
  EXPECT_TRUE(game.log.empty()) << "nothing after the stop; no journey was asked";
}

}  // namespace
}  // namespace kvo
