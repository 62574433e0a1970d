// Intrinsics and the second companion without sockets. The intrinsic master's menu answers
// on any map: its question, then a new intrinsic drawn from the world's chances, in the range
// of its choice and kept with the character; the second companion's record with its stats,
// and closed-door training that adds power for the time online only while it is on.
#include <gtest/gtest.h>

#include "Intrinsics.h"
#include "server/client/FightFixture.h"
#include "wire/messages/Companion.h"

namespace kvo::test {
namespace {

using messages::IntrinsicList;
using messages::SecondPet;

// Public: a second world of the same seed rolls beside the test's.
class CompanionTest : public FightFixture {
 public:
  std::vector<Frame> confirm(int8_t select, int16_t npc = server::intrinsics::NPC) {
    player.link->send(cmd::toServer::CONFIRM_MENU, messages::encode(messages::MenuChoice{npc, select}));
    return player.link->receive();
  }
  static IntrinsicList listIn(const std::vector<Frame>& frames) {
    return decodeFrame<IntrinsicList>(firstOf(frames, cmd::toClient::INTRINSICS));
  }
  std::vector<Frame> pet2(messages::SecondPetRequest request) {
    player.link->send(cmd::toServer::PET2, messages::encode(request));
    return player.link->receive();
  }
  // The record among the frames (after the "has one" message).
  static SecondPet recordIn(const std::vector<Frame>& frames) {
    for (const auto& f : frames) {
      if (f.command != cmd::toClient::PET2) continue;
      myReader r(f.payload);
      SecondPet p;
      p.read(r, messages::LongWidth::Eight);
      if (p.kind == SecondPet::RECORD) return p;
    }
    throw std::runtime_error("no companion record");
  }
  Someone player = enter("Người Nội Tại");
};

TEST_F(CompanionTest, TheListComesOnRequestAndFromTheMastersMenu) {
  player.link->send(cmd::toServer::SPECIAL_SKILL, ByteArray{0});
  const IntrinsicList list = listIn(player.link->receive());
  EXPECT_EQ(list.current, "Chưa có nội tại");
  ASSERT_EQ(list.choices.size(), server::intrinsics::choices().size());
  EXPECT_EQ(list.choices.front(), "Tăng sức đánh +5 đến 15%");
  EXPECT_EQ(list.choices.back(), "Giảm sát thương nhận dưới 3 đến 10%");
  EXPECT_EQ(listIn(confirm(server::intrinsics::SHOW_LIST)).choices, list.choices);
}

TEST_F(CompanionTest, ANewIntrinsicAfterTheQuestionAnywhereInItsRange) {
  // The master stands on no map.
  ASSERT_EQ(world.worldData().map(player.entered.map.mapID)->npc(server::intrinsics::NPC), nullptr);
  for (int round = 0; round < 20; ++round) {
    const auto asked = confirm(server::intrinsics::OPEN_NEW);
    ASSERT_EQ(countOf(asked, cmd::toClient::NPC_DIALOG), 1u);
    EXPECT_EQ(decodeFrame<messages::NpcDialog>(firstOf(asked, cmd::toClient::NPC_DIALOG)).npcId, 5);
    const auto opened = confirm(server::intrinsics::YES);
    const auto& kept = play(player).intrinsic;
    ASSERT_GE(kept.choice, 0);
    const auto& choice = server::intrinsics::choices().at(static_cast<size_t>(kept.choice));
    EXPECT_GE(kept.value, choice.lo);
    EXPECT_LE(kept.value, choice.hi);
    const std::string text = choice.name + " " + choice.sign + std::to_string(kept.value) + "%";
    EXPECT_EQ(listIn(opened).current, text);
    EXPECT_EQ(textsOf(opened, cmd::toClient::INFO), std::vector<std::string>{"Bạn đã mở nội tại " + text});
  }
}

TEST_F(CompanionTest, AConfirmWithoutTheQuestionOpensNothing) {
  const auto before = play(player).intrinsic;
  // Entry 0 alone shows the list; a refused question, or an entry the menu has not, ends it.
  EXPECT_EQ(listIn(confirm(server::intrinsics::YES)).current, "Chưa có nội tại");
  confirm(server::intrinsics::OPEN_NEW);
  EXPECT_EQ(countOf(confirm(1), cmd::toClient::CLOSE_DIALOG), 1u);
  EXPECT_EQ(countOf(confirm(9), cmd::toClient::CLOSE_DIALOG), 1u);
  EXPECT_EQ(play(player).intrinsic, before);
}

TEST_F(CompanionTest, SameSeedSameIntrinsics) {
  const auto rolls = [](CompanionTest& t) {
    std::vector<server::OpenedIntrinsic> out;
    for (int i = 0; i < 5; ++i) {
      t.confirm(server::intrinsics::OPEN_NEW);
      t.confirm(server::intrinsics::YES);
      out.push_back(t.play(t.player).intrinsic);
    }
    return out;
  };
  const auto first = rolls(*this);
  struct Again : CompanionTest {
    void TestBody() override {}
  } again;
  EXPECT_EQ(rolls(again), first);
}

TEST_F(CompanionTest, TheCompanionsRecordFollowsItsPower) {
  const auto frames = pet2({messages::SecondPetRequest::INFO, 0});
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(myReader(frames[0].payload).readByte(), SecondPet::EXISTS);
  const SecondPet pet = recordIn(frames);
  EXPECT_EQ(pet.record.cName, "Tiểu Sóc");
  EXPECT_EQ(pet.record.cPower, server::Companion::FIRST_POWER);
  EXPECT_EQ(pet.record.currStrLevel, "Theo sư phụ");
  EXPECT_EQ(pet.record.petStatus, messages::PET2_FOLLOW);
  EXPECT_EQ(pet.record.absurdity(), "");
  const auto stats = server::statsFor(pet.record.cPower);
  EXPECT_EQ(pet.record.cHPFull, stats.hpFull);
  EXPECT_EQ(pet.record.cDamFull, stats.damage);
  ASSERT_TRUE(pet.base);
  EXPECT_EQ(pet.base->cDefGoc, stats.defence);
}

TEST_F(CompanionTest, ClosedDoorTrainingAddsPowerOnlyWhileItIsOn) {
  const int64_t start = play(player).companion.power;
  auto frames = pet2({messages::SecondPetRequest::STATUS, messages::PET2_CLOSED_DOOR});
  EXPECT_EQ(textsOf(frames, cmd::toClient::INFO), std::vector<std::string>{"Tiểu Sóc bắt đầu bế quan"});
  EXPECT_EQ(recordIn(frames).record.currStrLevel, "Bế quan tu luyện");
  EXPECT_TRUE(play(player).companion.training);

  advance(10'500);
  EXPECT_EQ(recordIn(pet2({messages::SecondPetRequest::INFO, 0})).record.cPower, start + 10 * 500);
  advance(2'600);  // the half second left over counts too
  frames = pet2({messages::SecondPetRequest::STATUS, messages::PET2_FOLLOW});
  EXPECT_EQ(recordIn(frames).record.cPower, start + 13 * 500);
  EXPECT_EQ(recordIn(frames).record.petStatus, messages::PET2_FOLLOW);

  advance(10'000);
  EXPECT_EQ(recordIn(pet2({messages::SecondPetRequest::INFO, 0})).record.cPower, start + 13 * 500);
  EXPECT_FALSE(play(player).companion.training);
  // A status the companion has not changes nothing, and says nothing.
  frames = pet2({messages::SecondPetRequest::STATUS, 7});
  EXPECT_TRUE(frames.empty());
  EXPECT_FALSE(play(player).companion.training);
}

}  // namespace
}  // namespace kvo::test
