// Potential points without sockets: a raise paid in potential goes into the base value and
// out as the own stats, a raise the potential cannot pay for changes nothing and says so, a
// value at its limit is refused with the alert, and requests out of range are ignored.
#include <gtest/gtest.h>

#include "server/client/FightFixture.h"
#include "wire/messages/OwnCharacter.h"

namespace kvo::test {
namespace {

using messages::OwnStats;

class PotentialTest : public FightFixture {
 protected:
  std::vector<Frame> raise(int8_t kind, int16_t units) {
    myWriter w;
    w.writeByte(cmd::toServer::subCommand::UP_POTENTIAL);
    w.writeByte(kind);
    w.writeShort(units);
    player.link->send(cmd::SUB_COMMAND, *w.getData());
    return player.link->receive();
  }
  OwnStats statsIn(const std::vector<Frame>& frames) {
    OwnStats s;
    myReader r(firstOf(frames, cmd::toClient::OWN_STATS).payload);
    s.read(r, messages::LongWidth::Eight);
    return s;
  }
  Someone player = enter("Người Tập");
};

TEST_F(PotentialTest, APaidRaiseGoesIntoTheBaseValue) {
  play(player).potential = 1000;
  const auto hp = statsIn(raise(0, 100));
  EXPECT_EQ(hp.cHPGoc, 300);  // 200 at level 1, and 100 raised
  EXPECT_EQ(hp.cTiemNang, 900);
  const auto damage = statsIn(raise(2, 30));  // 10 potential each
  EXPECT_EQ(damage.cDamGoc, 50);
  EXPECT_EQ(damage.cTiemNang, 600);
  EXPECT_EQ(play(player).raised, (server::RaisedStats{100, 0, 30, 0, 0}));
}

TEST_F(PotentialTest, WhatCannotBePaidOrPassesTheLimitChangesNothing) {
  play(player).potential = 99;
  auto frames = raise(1, 100);
  EXPECT_EQ(textsOf(frames, cmd::toClient::INFO), std::vector<std::string>{"Bạn không đủ tiềm năng"});
  EXPECT_EQ(countOf(frames, cmd::toClient::OWN_STATS), 0u);

  play(player).potential = 100'000'000;
  const auto critical = statsIn(raise(4, 1000));  // only up to the limit: 50 %
  EXPECT_EQ(critical.cCriticalGoc, 50);
  frames = raise(4, 1);
  EXPECT_EQ(textsOf(frames, cmd::toClient::ALERT), std::vector<std::string>{"Vui lòng mở giới hạn sức mạnh"});
  EXPECT_EQ(play(player).raised[4], 45);

  const int64_t left = play(player).potential;
  for (auto [kind, units] : {std::pair<int8_t, int16_t>{5, 10}, {-1, 10}, {0, 0}, {0, -5}, {0, 1001}})
    EXPECT_TRUE(raise(kind, units).empty()) << int{kind} << " " << units;
  EXPECT_EQ(play(player).potential, left);
}

}  // namespace
}  // namespace kvo::test
