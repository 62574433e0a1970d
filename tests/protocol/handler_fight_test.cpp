// The skill shortcuts the server sends (-113, -30/61) and fighting messages the client must
// not believe: unknown ids, negative HP and cut-short records are logged and change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"
#include "world/SkillSlots.h"

namespace kvo::test::dispatch {
namespace {

// The own character with three fighting skills of templates 3, 4 and 5.
void giveSkills(Harness& v) {
  auto me = v.meAs(1);
  for (int8_t t : {3, 4, 5}) {
    auto tmpl = std::make_shared<SkillTemplate>();
    tmpl->id = t;
    auto s = std::make_shared<Skill>();
    s->template_ = tmpl;
    // Skill ids become 30, 40 and 50 while the template ids stay 3, 4 and 5, so a lookup by the
    // wrong one of the two finds nothing in these tests.
    s->skillId = static_cast<int16_t>(t * 10);
    // Both lists hold the same Skill object, not two copies.
    me->vSkill.addElement(s);
    me->vSkillFight.addElement(s);
  }
}

// Writes the ids one byte each with no count in front, which is the form of -113; the named
// shortcuts of -30/61 put a name and a count first.
Payload keys(const Harness& v, std::initializer_list<int> ids) {
  Payload p = v.payload();
  for (int id : ids) p.b(id);
  return p;
}

// Ten bytes arrive but eleven slots are compared. The 9 names no skill of the character and leaves
// its slot empty, seen as -1, while 4 and 3 may each fill two slots.
TEST(HandlerFight, TenShortcutBytesFillTheFirstTenSlots) {
  Harness v;
  giveSkills(v);
  v.dispatch(-113, keys(v, {5, -1, 3, 9, 4, 4, -1, -1, -1, 3}));  // 9: not a skill of this character
  const auto& slots = v.map().skillSlots;
  const auto bytes = slotBytes(slots.keySkill);
  EXPECT_EQ(bytes, (std::vector<int8_t>{5, -1, 3, -1, 4, 4, -1, -1, -1, 3, -1})) << "slot 10 stays empty, sent as -1";
  EXPECT_EQ(slotBytes(slots.onScreenSkill), bytes) << "the same bytes are the on-screen slots";
  EXPECT_EQ(v.me()->myskill->template_->id, 5) << "and the first names the current skill";
  // The current skill changes to template 5, and the server is told of that choice once, even
  // though the slots themselves are not echoed.
  EXPECT_EQ(v.sent.count(cmd::toServer::SELECT_SKILL), 1);
  EXPECT_EQ(v.sent.count(cmd::toServer::SKILL_KEYS), 0) << "an assignment is not sent back";
}

// The steps share one harness and build on each other: each current-skill check starts from the
// skill the step before it left. Every message is a name, an int count and that many bytes.
TEST(HandlerFight, NamedShortcutsAndTheDefaults) {
  Harness v;
  giveSkills(v);
  // None for the key slots: the client's defaults, sent back as eleven bytes.
  v.dispatch(-30, v.sub(61).t("KSkill").i(0));
  // With no bytes given, the slots take the character's skills in list order, 3, 4, 5, and the
  // other eight are sent as -1.
  EXPECT_EQ(v.sent.last(cmd::toServer::SKILL_KEYS), (ByteArray{3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1}));
  // Two bytes fill the first two on-screen slots and the other nine read as -1; the order sent, 4
  // then 3, is kept.
  v.dispatch(-30, v.sub(61).t("OSkill").i(2).b(4).b(3));
  EXPECT_EQ(slotBytes(v.map().skillSlots.onScreenSkill), (std::vector<int8_t>{4, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  v.dispatch(-30, v.sub(61).t("CSkill").i(1).b(4));
  EXPECT_EQ(v.me()->myskill->template_->id, 4);
  v.dispatch(-30, v.sub(61).t("CSkill").i(1).b(9));
  EXPECT_EQ(v.me()->myskill->template_->id, 4) << "an unknown skill keeps the current one";
  v.dispatch(-30, v.sub(61).t("CSkill").i(0));
  EXPECT_EQ(v.me()->myskill->template_->id, 3) << "none: the first skill";
}

// Each row pairs a message with a check of the state it must leave alone. The payloads are well
// formed up to the one bad value or the cut, so nothing else in them explains the refusal.
TEST(HandlerFight, MessagesNotToBelieveAreLoggedAndIgnored) {
  const struct Case {
    const char* what;
    std::function<void(Harness&)> send;
    std::function<void(Harness&)> check;
  } cases[] = {
      {"a hit on an unknown monster", [](Harness& v) { v.dispatch(-9, v.payload().b(7).ls(5).ls(20).bo(false).b(-1)); },
       [](Harness& v) { EXPECT_EQ(v.map().vMob.elementAt(0)->hp, 1000); }},
      {"a hit setting negative HP", [](Harness& v) { v.dispatch(-9, v.payload().b(0).ls(-50).ls(20).bo(false).b(-1)); },
       [](Harness& v) {
         // HP -50 is refused before damage 20 is shown: the monster keeps 1000 and no floating
         // text or other event appears.
         EXPECT_EQ(v.map().vMob.elementAt(0)->hp, 1000);
         EXPECT_TRUE(v.map().events.empty());
       }},
      {"a death with drops of an unknown monster",
       [](Harness& v) { v.dispatch(-12, v.payload().b(9).ls(5).bo(false).b(1).s(4).s(8).s(300).s(200).i(1)); },
       [](Harness& v) { EXPECT_EQ(v.map().vItemMap.size(), 0); }},
      {"a blow on an unknown character", [](Harness& v) { v.dispatch(-10, v.payload().b(0).i(777).ls(10)); },
       [](Harness& v) { EXPECT_FALSE(v.map().vMob.elementAt(0)->isBusyAttackSomeOne); }},
      {"a blow leaving the own HP negative", [](Harness& v) { v.dispatch(-11, v.payload().b(0).ls(-3)); },
       [](Harness& v) { EXPECT_EQ(v.me()->cHP, 150); }},
      {"own HP negative", [](Harness& v) { v.dispatch(-30, v.sub(5).ls(-1)); },
       [](Harness& v) { EXPECT_EQ(v.me()->cHP, 150); }},
      {"a character injured to negative HP", [](Harness& v) { v.dispatch(56, v.payload().i(1).ls(-9).ls(5).bo(false).b(-1)); },
       [](Harness& v) { EXPECT_EQ(v.me()->cHP, 150); }},
      {"a bag record cut short",
       [](Harness& v) { v.dispatch(-36, v.payload().b(0).b(2).s(8).i(3).t("").t("").b(0).s(8).i(3)); },
       [](Harness& v) {
         // The count says two records, but the second ends after its quantity. Finding 7 and not 3
         // shows that the complete first record was not applied either.
         ASSERT_EQ(v.me()->arrItemBag.size(), 1u) << "the old bag stays whole";
         EXPECT_EQ(v.me()->arrItemBag[0]->quantity, 7);
       }},
      {"shortcuts longer than the message", [](Harness& v) { v.dispatch(-30, v.sub(61).t("KSkill").i(50).b(3)); },
       [](Harness& v) { EXPECT_EQ(v.map().skillSlots.keySkill[0], nullptr); }},
  };
  // A new harness per row keeps one message's effects out of the next row's check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness v;
    // meAs(1) inside this helper gives the own character id 1, the id that the injured-character
    // row sends.
    giveSkills(v);
    // This is the only monster, so index 0 reaches it while 7 and 9 lie outside the list.
    v.addMob(0);
    v.me()->cHP = 150;
    // Template 8 must exist before the potion looks it up. The cut-short bag names it too, so an
    // unknown template cannot be what stops that message.
    v.addItemTemplate(8, 6, "Bình hồi máu");
    auto potion = std::make_shared<Item>();
    potion->template_ = v.w().itemTemplates.get(8);
    potion->quantity = 7;
    v.me()->arrItemBag = {potion};
    c.send(v);
    c.check(v);
  }
}

}  // namespace
}  // namespace kvo::test::dispatch
