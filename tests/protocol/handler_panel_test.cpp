// What the side panel lists comes from these handlers: the zone list, the friend list, the
// quest, the bag and the chat lines. A list cut short or counting more than it carries keeps
// what came before the cut (the bag keeps the old one whole) and is logged (once for a burst);
// an unknown item option is kept by its id.
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "wire/messages/Play.h"

namespace kvo::test::dispatch {
namespace {

TEST(HandlerPanel, ListsCutShortKeepWhatCameAndAreLoggedOnce) {
  const struct Case {
    const char* what;
    int8_t command;
    std::function<Payload(Harness&)> payload;
    std::function<size_t(Harness&)> kept;
    size_t expected;
    const char* logPlace;
    const char* shown;  // what the client is asked to show, or nullptr
  } cases[] = {
      {"zones: five counted, two sent", 29,
       [](Harness& v) { return v.payload().b(5).b(0).b(3).b(50).b(1).b(0).b(50); },
       [](Harness& v) { return v.w().zones.size(); }, 2, "Controller.openZoneList", "showScreen ZoneList"},
      {"zones: an entry cut in half", 29, [](Harness& v) { return v.payload().b(2).b(0).b(3).b(50).b(1); },
       [](Harness& v) { return v.w().zones.size(); }, 1, "Controller.openZoneList", "showScreen ZoneList"},
      {"friends: 127 counted, one sent", -80,
       [](Harness& v) { return v.payload().b(0).b(127).i(9).t("Bạn").l(100).b(1); },
       [](Harness& v) { return v.w().friends.size(); }, 1, "Controller.friends", "showScreen FriendList"},
      {"quest: three steps counted, one sent", 40,
       [](Harness& v) { return v.payload().s(0).b(0).t("Nhiệm vụ").t("Chi tiết").b(3).t("Bước một").b(0).s(0).t("gợi ý"); },
       [](Harness& v) { return v.me()->taskMaint.subNames.size(); }, 1, "Controller.taskInfo", nullptr},
      {"bag: four counted, two whole (the old, empty bag stays)", -36,
       [](Harness& v) { return v.payload().b(0).b(4).s(8).i(3).t("").t("").b(0).s(-1).s(8).i(2); },
       [](Harness& v) { return v.me()->arrItemBag.size(); }, 0, "Controller.readItems", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness v;
    v.addItemTemplate(8, 6, "Bình hồi máu");
    mSystem::resetLogLoiNong();
    DispatchLog log;
    v.dispatch(c.command, c.payload(v));
    v.dispatch(c.command, c.payload(v));
    EXPECT_EQ(c.kept(v), c.expected);
    EXPECT_EQ(log.count(c.logPlace), 1u) << "logged once, not once per message";
    EXPECT_EQ(log.count("Controller.onMessage"), 0u) << "the handler did not fail";
    if (c.shown) {
      EXPECT_TRUE(v.client.called(c.shown));
    }
  }
}

TEST(HandlerPanel, AnItemOptionNobodyKnowsIsKeptByItsId) {
  Harness v;
  v.addItemTemplate(8, 6, "Bình hồi máu");
  mSystem::resetLogLoiNong();
  DispatchLog log;
  // One item with an option template the item data never named.
  v.dispatch(-36, v.payload().b(0).b(1).s(8).i(1).t("").t("").b(1).b(99).s(7));
  ASSERT_EQ(v.me()->arrItemBag.size(), 1u);
  ASSERT_EQ(v.me()->arrItemBag[0]->itemOption.size(), 1u);
  const auto& option = v.me()->arrItemBag[0]->itemOption[0];
  ASSERT_NE(option.optionTemplate, nullptr);
  EXPECT_EQ(option.optionTemplate->id, 99);
  EXPECT_EQ(option.param, 7);
  EXPECT_EQ(log.count("unknown item option 99"), 1u);
}

TEST(HandlerPanel, ChatLinesGoToTheLogWithTheirSpeakers) {
  Harness v;
  v.addChar(7)->cName = "Người Bảy";
  v.dispatch(44, v.payload().i(7).t("Trên bản đồ"));
  messages::MessageLogLine world;
  world.name = "Người Xa";
  world.text = "Cả thế giới";
  world.charId = 8;
  messages::MessageLogLine whisper = world;
  whisper.text = "Riêng bạn";
  whisper.kind = messages::MessageLogLine::PRIVATE;
  for (const auto& line : {world, whisper}) {
    Payload p = v.payload();
    line.write(p.writer());
    v.dispatch(92, p);
  }
  v.dispatch(44, v.payload().i(404).t("Ai đó không ở đây"));
  const auto& lines = v.w().chatLog.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].channel, ChatLine::Channel::Map);
  EXPECT_EQ(lines[0].sender, "Người Bảy");
  EXPECT_EQ(lines[1].channel, ChatLine::Channel::World);
  EXPECT_EQ(lines[1].senderId, 8);
  EXPECT_EQ(lines[2].channel, ChatLine::Channel::Private);
  EXPECT_EQ(lines[2].text, "Riêng bạn");
}

}  // namespace
}  // namespace kvo::test::dispatch
