// The layouts the server defines: what the encoders write is what the handlers decode into
// the model; and Controller2's smaller commands.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "protocol/Service.h"

namespace kvo::test::dispatch {
namespace {

// T needs a const write member that takes the payload's writer. The record's own encoder makes the
// bytes, so the handlers are tested against it and not against bytes spelled out by hand.
template <class T>
Payload encoded(Harness& v, const T& record) {
  Payload p = v.payload();
  record.write(p.writer());
  return p;
}

TEST(HandlerServerDefined, ClanInfoAndMemberChanges) {
  Harness v;
  messages::ClanInfo info;
  info.id = 12;
  info.name = "Rồng Đỏ";
  info.leaderName = "An";
  info.power = 1LL << 40;
  info.maxMember = 20;
  info.members = {{1, "An", 0, 100}, {2, "Bình", 1, 50}};
  info.messages = {"Chào"};
  v.dispatch(-53, encoded(v, info));
  EXPECT_EQ(v.w().clanInfo.name, "Rồng Đỏ");
  EXPECT_EQ(v.w().clanInfo.power, 1LL << 40);
  EXPECT_EQ(v.me()->clanID, 12);
  EXPECT_EQ(v.me()->clan.currMember, 2);

  // The action is left at its default, which adds the member.
  messages::ClanMemberChange join;
  join.member = {3, "Cường", 2, 10};
  v.dispatch(-52, encoded(v, join));
  messages::ClanMemberChange role;
  role.action = messages::ClanMemberChange::ROLE;
  role.member.charId = 2;
  role.member.role = 5;
  v.dispatch(-52, encoded(v, role));
  messages::ClanMemberChange leave;
  leave.action = messages::ClanMemberChange::LEAVE;
  leave.member.charId = 1;
  v.dispatch(-52, encoded(v, leave));
  // The list grows from 1, 2 to 1, 2, 3; then 2 gets role 5 and 1 leaves, so 2 and 3 remain in
  // that order.
  auto& m = v.w().clanInfo.members;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].role, 5);
  EXPECT_EQ(m[1].name, "Cường");
}

TEST(HandlerServerDefined, FriendAndEnemyLists) {
  Harness v;
  messages::PlayerListChange list;
  list.entries = {{1, "A", 10, true}, {2, "B", 20, false}};
  v.dispatch(-80, encoded(v, list));
  // Id 2 is already listed, so ADD must update it, power 20 to 25 and offline to online, and not
  // enter it twice. The removal below goes by id alone; its name and power are blank.
  messages::PlayerListChange add;
  add.action = messages::PlayerListChange::ADD;
  add.entries = {{2, "B", 25, true}};
  v.dispatch(-80, encoded(v, add));
  messages::PlayerListChange remove;
  remove.action = messages::PlayerListChange::REMOVE;
  remove.entries = {{1, "", 0, false}};
  v.dispatch(-80, encoded(v, remove));
  ASSERT_EQ(v.w().friends.size(), 1u);
  EXPECT_EQ(v.w().friends[0].power, 25);
  EXPECT_TRUE(v.w().friends[0].online);
  // The same record under -99 fills the enemy list instead, with both entries.
  v.dispatch(-99, encoded(v, list));
  EXPECT_EQ(v.w().enemies.size(), 2u);
  EXPECT_EQ(v.ui().panel, "enemy");
}

TEST(HandlerServerDefined, PanelsAndLists) {
  Harness v;
  messages::ConsignPage page;
  page.pageCount = 3;
  page.items = {{9, 100, 5000, 2, "Lan"}};
  v.dispatch(-100, encoded(v, page));  // a Controller2 command
  EXPECT_EQ(v.w().consignPage.items.at(0).seller, "Lan");

  messages::Ranking top;
  top.title = "Sức mạnh";
  top.entries = {{1, "A", 7, "x"}};
  v.dispatch(-96, encoded(v, top));
  EXPECT_EQ(v.w().ranking.entries.at(0).charId, 7);

  messages::MagicTree tree;
  tree.level = 4;
  tree.beans = 3;
  tree.seconds = 60;
  v.dispatch(-34, encoded(v, tree));
  EXPECT_EQ(v.w().magicTree.seconds, 60);
  // This message leaves the level at its default, so the menu form must not overwrite the tree:
  // the level stays 4 from the message before.
  messages::MagicTree menu;
  menu.action = messages::MagicTree::MENU;
  menu.menu = {"Thu hoạch", "Nâng cấp"};
  v.dispatch(-34, encoded(v, menu));
  EXPECT_EQ(v.ui().menu.captions.size(), 2u);
  EXPECT_EQ(v.w().magicTree.level, 4);

  // Of each card the list on the map keeps the first number, 3 and 4.
  messages::Radar radar;
  radar.cards = {{3, 1, 2}, {4, 0, 1}};
  v.dispatch(127, encoded(v, radar));
  EXPECT_EQ(v.map().radaList, (std::vector<int32_t>{3, 4}));

  messages::Combination result;
  result.action = messages::Combination::RESULT;
  result.success = true;
  result.templateId = 44;
  v.dispatch(-81, encoded(v, result));
  EXPECT_TRUE(v.w().combination.success);
  EXPECT_EQ(v.w().combination.templateId, 44);
}

TEST(HandlerServerDefined, LongListsAreCutToWhatAByteCounts) {
  Harness v;
  messages::ClanMessages many;
  // The count travels in one signed byte, which holds at most 127. Cutting the list keeps count
  // and entries in step; the low byte of 300 would be 44.
  many.messages.assign(300, "x");
  v.dispatch(-51, encoded(v, many));
  EXPECT_EQ(v.w().clanInfo.messages.size(), 127u);
}

TEST(HandlerController2, EffectsPositionsAndTimedIcons) {
  Harness v;
  auto ch = v.addChar(4);
  auto m = v.addMob(1);
  // Action 0 adds effects 7 and 8 to character 4; action 1 takes 7 away by its id, so 8 is left.
  v.dispatch(-128, v.payload().b(0).i(4).b(7).i(1).i(30).s(2));
  v.dispatch(-128, v.payload().b(0).i(4).b(8).i(1).i(30).s(2));
  v.dispatch(-128, v.payload().b(1).i(4).b(7));
  ASSERT_EQ(ch->vEff.size(), 1);
  EXPECT_EQ(ch->vEff.elementAt(0).templateId, 8);

  // The third byte names the kind of target and so the width of what follows: 0 an int character
  // id, 1 a single byte for the mob.
  v.dispatch(-124, v.payload().b(40).b(1).b(0).i(4));
  v.dispatch(-124, v.payload().b(41).b(1).b(1).b(0));
  EXPECT_TRUE(ch->isBlind);
  EXPECT_TRUE(m->sleepEffect);

  // The last byte picks the effect shown at the move: 0 gives effect 60, 2 gives 173.
  v.dispatch(123, v.payload().i(4).s(70).s(80).b(0));
  EXPECT_EQ(ch->cx, 70);
  EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect).back().id, 60);
  v.dispatch(123, v.payload().i(4).s(70).s(80).b(2));
  EXPECT_EQ(v.events(WorldEvent::Kind::ServerEffect).back().id, 173);

  v.dispatch(-106, v.payload().s(5).s(30));
  v.dispatch(-106, v.payload().s(6).s(10));
  // Zero seconds end the effect with that icon, so of 5 and 6 only 6 remains.
  v.dispatch(-106, v.payload().s(5).s(0));
  ASSERT_EQ(v.me()->vItemTime.size(), 1u);
  EXPECT_EQ(v.me()->vItemTime[0].idIcon, 6);
  {
    // A flood of effects with icons nothing has: the list stops growing, the log says so once.
    DispatchLog log;
    mSystem::resetLogLoiNong();
    // Icon 6 is still running, so 63 of the 200 new icons fit below the limit of 64 and the rest,
    // 1199 among them, are refused. Ending 6 then frees the place that 1199 takes.
    for (int16_t icon = 1000; icon < 1200; ++icon) v.dispatch(-106, v.payload().s(icon).s(60));
    EXPECT_EQ(v.me()->vItemTime.size(), 64u);
    EXPECT_EQ(log.count("timed effects"), 1u);
    v.dispatch(-106, v.payload().s(6).s(0));
    v.dispatch(-106, v.payload().s(1199).s(60));
    EXPECT_EQ(v.me()->vItemTime.back().idIcon, 1199) << "an ended effect makes room";
  }

  v.dispatch(125, v.payload().b(2).i(4));
  v.dispatch(-123, v.payload().i(4).b(55));
  EXPECT_EQ(ch->fusionKind, 2);
  EXPECT_EQ(ch->perCentMp, 55);
}

// The wheel's screen shows the items its -127 names; one that does not hold what its count
// says is logged once and changes nothing.
TEST(HandlerController2, TheLuckyWheelShowsWhatItNamesAndABadOneChangesNothing) {
  Harness v;
  DispatchLog log;
  v.dispatch(-127, v.payload().b(2).s(8).s(673));
  EXPECT_EQ(v.w().luckyRoundItems, (std::vector<int16_t>{8, 673}));
  EXPECT_EQ(v.client.named("showScreen"), std::vector<std::string>{"showScreen LuckyRound"});
  struct Bad {
    const char* name;
    Payload payload;
  };
  // The last row has a count its bytes do hold, but two bytes too many, so the handler must also
  // check that the message ends where the list does.
  const Bad cases[] = {
      {"nothing after the command", v.payload()},
      {"a count beyond the bytes", v.payload().b(3).s(1)},
      {"a negative count", v.payload().b(-1)},
      {"bytes left over", v.payload().b(1).s(1).s(2)},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    mSystem::resetLogLoiNong();
    const size_t before = log.count("[LOI NONG] Controller.onMessage cmd=-127");
    v.dispatch(-127, bad.payload);
    EXPECT_EQ(log.count("[LOI NONG] Controller.onMessage cmd=-127"), before + 1);
    EXPECT_EQ(v.w().luckyRoundItems, (std::vector<int16_t>{8, 673}));
    // The one call is the sound wheel's; a refused one must not open the screen again.
    EXPECT_EQ(v.client.named("showScreen").size(), 1u);
  }
}

TEST(HandlerController2, ChecksRecordTheirDelay) {
  Harness v;
  // The check is marked at 100 and the answer arrives at 250, so the delay is 150. The fixed clock
  // is given back before the check.
  v.service.curCheckMap = 100;
  mSystem::setClock([] { return int64_t{250}; });
  v.dispatch(-121, v.payload());
  mSystem::setClock({});
  EXPECT_EQ(v.service.logMap, 150);
}

}  // namespace
}  // namespace kvo::test::dispatch
