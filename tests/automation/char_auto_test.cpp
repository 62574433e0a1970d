// The hub's character automation on a model and an outbox: the automatic attack's guards
// and reach, its 501 ms pace and the skill's cannot-use mark, automatic revive, and the saved
// accounts with automatic login.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "automation/IntrinsicText.h"
#include "automation/support/HubHarness.h"
#include "storage/RecordNames.h"
#include "wire/Commands.h"
#include "world/Mob.h"

namespace kvo::test {
namespace {

namespace toServer = cmd::toServer;

// The distances in these tests follow from the two: twice the reach is 100, so a spawn at 300 +
// 100 - 1 = 399 is just inside and one at 400 is just outside.
constexpr int32_t ME_X = 300, DX = 50;

// Adds up all four attack commands, so that a guard test also notices an attack sent in a form it
// did not expect.
int attacksSent(const RecordingSession& s) {
  return s.count(toServer::ATTACK_MOBS) + s.count(toServer::ATTACK_CHARS) + s.count(toServer::ATTACK_MOBS_AND_CHARS) +
         s.count(toServer::ATTACK_MOBS_AND_CHARS_2);
}

// The own character at x 300 with an attack skill of reach 50 selected, a monster focused
// that spawned 99 pixels away (inside twice the reach), and the last attack long ago.
struct AttackScene {
  // Sets up a state in which an attack would go out at once. Each guard case then spoils one
  // thing, so a missing attack can be put down to that one change.
  AttackScene() {
    h.v.tileMap.mapID = 1;  // an ordinary map
    me = h.v.meAs(1, ME_X, 200);
    me->cHP = me->cHPFull = 100;
    auto t = std::make_shared<SkillTemplate>();
    t->id = 2;
    t->type = Fighting::TYPE_ATTACK;
    skill = std::make_shared<Skill>();
    skill->template_ = t;
    skill->dx = DX;
    skill->coolDown = 800;
    me->myskill = skill;
    mob = h.v.addMob(0, ME_X + 2 * DX - 1);
    me->FocusManualTo(mob);
    // Moves the harness clock far beyond both the 501 ms pace and the 800 ms cool-down, so time
    // does not hold back the first Update().
    h.advance(10'000);
    h.mod->autoAttack = true;
  }
  void setTemplate(int8_t id, int32_t type) {
    // Swaps in a changed copy, since the template is held through a shared pointer and others
    // could be reading the old one.
    auto t = std::make_shared<SkillTemplate>(*skill->template_);
    t->id = id;
    t->type = type;
    skill->template_ = t;
  }

  HubHarness h;
  std::shared_ptr<Char> me;
  std::shared_ptr<Skill> skill;
  std::shared_ptr<Mob> mob;
};

// Gives every test a fresh scene through inheritance. The guard test is a plain TEST because it
// needs a new scene for each row, not one for the whole test.
class AutoAttack : public ::testing::Test, protected AttackScene {};

TEST(AutoAttackGuards, EachHoldsTheAttackBack) {
  struct Case {
    const char* name;
    std::function<void(AttackScene&)> set;
    bool remembersTime;  // the evaluation got past the checks
  };
  // The rows marked false stop before the time of the attack is noted. Those marked true pass
  // these checks and then find no target they may hit, which still notes the time.
  const std::vector<Case> cases = {
      {"map loading", [](AttackScene& f) { f.h.v.world.isLoadingMap = true; }, false},
      {"dead", [](AttackScene& f) { f.me->meDead = true; }, false},
      {"dying fall (state 5)", [](AttackScene& f) { f.me->statusMe = Char::A_DEADFLY; }, false},
      {"dead state (14)", [](AttackScene& f) { f.me->statusMe = Char::A_DEAD; }, false},
      {"no skill", [](AttackScene& f) { f.me->myskill.reset(); }, false},
      {"a buff skill", [](AttackScene& f) { f.setTemplate(2, Fighting::TYPE_BUFF); }, false},
      {"charge skill 10", [](AttackScene& f) { f.setTemplate(10, Fighting::TYPE_ATTACK); }, false},
      {"charge skill 11", [](AttackScene& f) { f.setTemplate(11, Fighting::TYPE_ATTACK); }, false},
      {"cannot-use mark while cooling down",
       [](AttackScene& f) {
         // With a cool-down of 800 ms, 799 ms since the last use leaves the mark standing for one
         // more millisecond.
         f.skill->paintCanNotUseSkill = true;
         f.skill->lastTimeUseThisSkill = f.h.now() - 799;
       },
       false},
      {"500 ms since the last attack", [](AttackScene& f) { f.h.mod->lastAutoAttack = f.h.now() - 500; }, false},
      {"spawn exactly twice the reach away", [](AttackScene& f) { f.mob->xFirst = ME_X - 2 * DX; }, true},
      {"the monster is near but spawned far",
       [](AttackScene& f) {
         // Standing on top of the character does not help: reach is measured to the spawn point
         // xFirst, here exactly 100 away, not to the current x.
         f.mob->x = ME_X;
         f.mob->xFirst = ME_X + 2 * DX;
       },
       true},
      {"the own summoned monster", [](AttackScene& f) { f.me->mobMe = f.mob; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttackScene f;
    c.set(f);
    // Read after the case has been applied, because the 500 ms row changes this very field.
    const int64_t before = f.h.mod->lastAutoAttack;
    f.h.mod->Update();
    EXPECT_EQ(attacksSent(f.h.v.sent), 0);
    // Sending nothing is not enough to tell the two kinds of row apart; the noted time shows how
    // far the evaluation came.
    EXPECT_EQ(f.h.mod->lastAutoAttack, c.remembersTime ? f.h.now() : before);
  }
}

TEST_F(AutoAttack, AttacksTheMonsterAndMarksTheSkillUntilItsCoolDownEnds) {
  // The smallest gap that passes; the guard table shows 500 ms being refused.
  h.mod->lastAutoAttack = h.now() - 501;
  h.mod->Update();
  ASSERT_EQ(h.v.sent.count(toServer::ATTACK_MOBS), 1);
  // The monster's ID 0, then the direction the character faces.
  EXPECT_EQ(h.v.sent.last(toServer::ATTACK_MOBS), (ByteArray{0, static_cast<int8_t>(me->cdir)}));
  EXPECT_TRUE(skill->paintCanNotUseSkill);
  EXPECT_EQ(skill->lastTimeUseThisSkill, h.now());
  EXPECT_EQ(h.mod->lastAutoAttack, h.now());

  // The pace would allow an attack after 799 ms, so only the mark and the cool-down hold this one
  // back. One more millisecond makes the full 800, and the next attack goes out.
  h.advance(799);  // past the 501 ms pace, not past the cool-down
  h.mod->Update();
  EXPECT_EQ(h.v.sent.count(toServer::ATTACK_MOBS), 1);
  h.advance(1);
  h.mod->Update();
  EXPECT_EQ(h.v.sent.count(toServer::ATTACK_MOBS), 2);
}

TEST_F(AutoAttack, WithNoMonsterInReachAttacksTheFocusedPlayerWhoMayBeAttacked) {
  // Puts the spawn 500 away, so the monster is out of reach although it keeps the focus.
  mob->xFirst = ME_X + 500;
  // On the left at x 201, which is 99 away and so inside twice the reach.
  auto other = h.v.addChar(7, ME_X - 2 * DX + 1, 200);
  h.mod->Update();  // an ordinary map: a peaceful player may not be attacked
  EXPECT_EQ(attacksSent(h.v.sent), 0);

  me->charFocus = other;  // the monster stays focused too
  other->cTypePk = Char::PK_TUDO;
  // The Update() above noted its time even though it sent nothing, so the full pace has to pass
  // again before the next try.
  h.advance(501);
  h.mod->Update();
  ASSERT_EQ(h.v.sent.count(toServer::ATTACK_CHARS), 1);
  // A player's ID takes four bytes, high byte first, so 7 is 0, 0, 0, 7; the facing direction
  // follows.
  EXPECT_EQ(h.v.sent.last(toServer::ATTACK_CHARS), (ByteArray{0, 0, 0, 7, static_cast<int8_t>(me->cdir)}));
}

TEST(AutoRevive, AsksToWakeUpOncePerSecondWhileDead) {
  HubHarness h;
  auto me = h.v.meAs(1);
  me->cHP = 50;
  h.mod->autoWakeUp = true;
  // A whole second has passed and the switch is on, so the lack of a request comes from the
  // character being alive, not from the pace.
  h.advance(1000);
  h.mod->Update();
  EXPECT_EQ(h.v.sent.count(toServer::WAKE_UP), 0);

  me->cHP = 0;
  h.advance(1000);
  h.mod->Update();
  // 999 ms after the first request is too soon; the single millisecond added further down
  // completes the second.
  h.advance(999);
  h.mod->Update();
  EXPECT_EQ(h.v.sent.count(toServer::WAKE_UP), 1);
  me->cHP = 20;
  me->statusMe = Char::A_DEAD;  // HP back but still lying down
  h.advance(1);
  h.mod->Update();
  EXPECT_EQ(h.v.sent.count(toServer::WAKE_UP), 2);
}

std::vector<std::string> users(const ModFunc& mod) {
  std::vector<std::string> out;
  for (const auto& a : mod.accounts) out.push_back(a.user);
  return out;
}

TEST(Accounts, MostRecentFirstAtMostFiveOneEntryPerUser) {
  HubHarness h;
  ModFunc& mod = *h.mod;
  // Added from oldest to newest, so the expected list is in reverse order.
  for (const char* u : {"an", "binh", "chi", "dung", "giang"}) mod.AddAccount(u, std::string("p-") + u);
  EXPECT_EQ(users(mod), (std::vector<std::string>{"giang", "dung", "chi", "binh", "an"}));
  mod.AddAccount("hoa", "p-hoa");  // the sixth pushes the oldest out
  EXPECT_EQ(users(mod), (std::vector<std::string>{"hoa", "giang", "dung", "chi", "binh"}));
  mod.AddAccount("chi", "p-chi");  // used again: to the front
  EXPECT_EQ(users(mod), (std::vector<std::string>{"chi", "hoa", "giang", "dung", "binh"}));
  mod.AddAccount("dung", "new");  // a new password replaces the old one
  EXPECT_EQ(users(mod), (std::vector<std::string>{"dung", "chi", "hoa", "giang", "binh"}));
  EXPECT_EQ(mod.accounts.front().pass, "new");
  // An empty user name is ignored. The size alone would not prove it, since a full list stays at
  // five when an entry is pushed out; the stored text checked next shows the content unchanged.
  mod.AddAccount("", "x");
  EXPECT_EQ(mod.accounts.size(), 5u);
  // The list is saved as it changes, most recent first: "$" parts user and password, "|" parts the
  // accounts.
  EXPECT_EQ(h.v.records().loadRMSString(RecordNames::accManager),
            "dung$new|chi$p-chi|hoa$p-hoa|giang$p-giang|binh$p-binh");
}

TEST(AutoLogin, PicksTheLastUsedAccountAndWaitsForTheAnswer) {
  HubHarness h;
  ModFunc& mod = *h.mod;
  mod.AddAccount("an", "pa");
  mod.AddAccount("binh", "pb");
  // "an" is the older of the two entries, so this record, not the order of the list, must decide
  // the first pick.
  h.v.records().saveRMSString(RecordNames::acc, "an");
  EXPECT_FALSE(mod.AutoLogin());  // the switch is off

  mod.isAutoLogin = true;
  h.advance(1);
  const auto first = mod.AutoLogin();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->user, "an");
  // Picking an account also writes its password to the records, not just to the returned value.
  EXPECT_EQ(h.v.records().loadRMSString(RecordNames::pass), "pa");
  // Waiting for an answer has no time limit within this minute; it takes an event or the return to
  // the login screen to allow another attempt.
  h.advance(60'000);
  EXPECT_FALSE(mod.AutoLogin());  // the attempt waits for its answer

  mod.onResetToLogin();  // back at the login screen: the next attempt
  // The recorded name matches no saved account, so the front of the list is used and the record is
  // overwritten with that choice.
  h.v.records().saveRMSString(RecordNames::acc, "someone else");
  const auto second = mod.AutoLogin();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->user, "binh");  // the most recent one
  EXPECT_EQ(h.v.records().loadRMSString(RecordNames::acc), "binh");

  // The refusal ends the wait for an answer but starts a delay: one millisecond short of
  // AUTO_LOGIN_RETRY_MS there is no attempt, and at the exact value there is.
  mod.onEvent(event::ServerAlert{"Sai mật khẩu"});  // refused: a retry, not at once
  h.advance(ModFunc::AUTO_LOGIN_RETRY_MS - 1);
  EXPECT_FALSE(mod.AutoLogin());
  h.advance(1);
  EXPECT_TRUE(mod.AutoLogin());
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

// Runs the hub's frame step until done() holds; false after a generous real-time bound (the
// worker sleeps in real time between its rounds).
bool updateUntil(HubHarness& h, const std::function<bool()>& done,
                 std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  // Uses the real clock, not the harness clock, which does not move in this loop; a bound on the
  // harness clock would never expire.
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    // At least one Update() runs before done() is asked, so a condition that depends on the frame
    // step gets its chance even when it is checked once.
    h.mod->Update();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// UP_POTENTIAL travels as the first payload byte of a SUB_COMMAND. commands and payloads are
// parallel lists, and an empty payload has to be ruled out before its first byte is read.
int pointRequests(const RecordingSession& s) {
  int n = 0;
  for (size_t i = 0; i < s.commands.size(); ++i)
    n += s.commands[i] == cmd::SUB_COMMAND && !s.payloads[i].empty() && s.payloads[i][0] == toServer::subCommand::UP_POTENTIAL;
  return n;
}

TEST(AutoPoints, ATargetThatIsNotAPositiveNumberOrNoStatChosenIsRefused) {
  // Refused inputs include trailing letters and a number of 20 digits, which overflows; neither
  // may be taken in part.
  for (const char* typed : {"", "abc", "0", "-5", "12x", "99999999999999999999"}) {
    SCOPED_TRACE(typed);
    HubHarness h;
    // The number before the dash chooses the stat. A stat is chosen here so that the typed text is
    // the only thing wrong.
    h.mod->perform(ModFunc::A_POINT_PROMPT, std::string("0-False"));
    h.mod->SetIncreasePoint(typed);
    EXPECT_EQ(h.lastInfo(), "Có lỗi xảy ra (100)");
    EXPECT_EQ(h.mod->pointIncrease, 0);
  }
  // The number is good this time, but no prompt came first, so no stat is set; the message is the
  // same.
  HubHarness h;  // no stat chosen
  h.mod->SetIncreasePoint("500");
  EXPECT_EQ(h.lastInfo(), "Có lỗi xảy ra (100)");
}

TEST(AutoPoints, RaisesTheChosenStatUntilItReachesTheTarget) {
  HubHarness h;
  auto me = h.v.meAs(1);
  me->cTiemNang = 5000;
  me->cDamGoc = 20;
  h.mod->perform(ModFunc::A_POINT_PROMPT, std::string("2-False"));
  ASSERT_EQ(h.host.prompts.back(), ModFunc::PROMPT_POINT);
  // Spaces around the number are accepted.
  h.mod->SetIncreasePoint(" 220 ");
  EXPECT_EQ(h.lastInfo(), "Tự động tăng Sức Đánh đến 220");
  // The test plays the server. From 20, the first request asks for 100 and the stat becomes 120;
  // the second makes it 220, the target. Until the stat is updated here, the worker has no
  // progress to see.
  for (int64_t served : {120, 220}) {
    // Counted anew in each round, so that the wait is for a new request and the previous one
    // cannot satisfy it.
    const int before = pointRequests(h.v.sent);
    ASSERT_TRUE(updateUntil(h, [&] { return pointRequests(h.v.sent) > before; }));
    EXPECT_EQ(h.v.sent.payloads.back(), (ByteArray{toServer::subCommand::UP_POTENTIAL, 2, 0, 100}));
    me->cDamGoc = served;  // what the server's stats update says
  }
  // An index of -1 means that no stat is being raised. Waiting for it before counting makes sure
  // the run has ended, so the two requests are the final number.
  ASSERT_TRUE(updateUntil(h, [&] { return h.mod->indexAutoPoint == -1; }));
  EXPECT_EQ(h.lastInfo(), "Đã đạt chỉ số yêu cầu");
  EXPECT_EQ(pointRequests(h.v.sent), 2);
  EXPECT_EQ(h.mod->pointIncrease, 0);
}

TEST(AutoPoints, StopsWhenThePotentialRunsOutOrTheServerSaysSo) {
  HubHarness h;
  auto me = h.v.meAs(1);
  // With no potential at all, the run ends by itself before it sends anything.
  me->cTiemNang = 0;
  h.mod->perform(ModFunc::A_POINT_PROMPT, std::string("0-False"));
  h.mod->SetIncreasePoint("1000");
  ASSERT_TRUE(updateUntil(h, [&] { return h.mod->indexAutoPoint == -1; }));
  EXPECT_EQ(h.lastInfo(), "Bạn không đủ tiềm năng");
  EXPECT_EQ(pointRequests(h.v.sent), 0);

  me->cTiemNang = 100;
  h.mod->perform(ModFunc::A_POINT_PROMPT, std::string("1-False"));
  h.mod->SetIncreasePoint("1000");
  ASSERT_TRUE(updateUntil(h, [&] { return pointRequests(h.v.sent) == 1; }));
  // The server's refusal ends the run inside onEvent(), as the index is checked right after it
  // without another Update().
  h.mod->onEvent(event::InfoLine{"Bạn không đủ tiềm năng để tăng"});
  EXPECT_EQ(h.mod->indexAutoPoint, -1);
  // The result is ignored because a timeout is the good outcome: the wait gives a worker that is
  // still running time to send a second request.
  updateUntil(h, [&] { return pointRequests(h.v.sent) > 1; }, std::chrono::milliseconds(1200));  // past the pause
  EXPECT_EQ(pointRequests(h.v.sent), 1);
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

TEST(IntrinsicTexts, NameValueAndMaximum) {
  struct Case {
    const char* text;
    const char* name;
    std::optional<int32_t> value, maximum;
  };
  // The name is the text before "+", or before "dưới". A value must be a whole number between
  // there and the first "%", so "+5 đến 15%" has none: "5 đến 15" is not a number. The maximum is
  // read separately after "đến", and a number beyond 32 bits counts as absent.
  const std::vector<Case> cases = {
      {"Tăng sức đánh +5 đến 15%", "Tăng sức đánh", std::nullopt, 15},  // the value runs to the first "%"
      {"Tăng sức đánh +12%", "Tăng sức đánh", 12, std::nullopt},
      {"Giảm sát thương dưới 10%", "Giảm sát thương", 10, std::nullopt},
      {"  Tăng KI + 7 % ", "Tăng KI", 7, std::nullopt},
      {"Tăng KI +%", "Tăng KI", std::nullopt, std::nullopt},
      {"Tăng KI +abc%", "Tăng KI", std::nullopt, std::nullopt},
      {"Tăng KI +5", "Tăng KI", std::nullopt, std::nullopt},
      {"Tăng KI đến 200%", "", std::nullopt, 200},
      {"Tăng KI +5 đến %", "Tăng KI", std::nullopt, std::nullopt},
      {"Tăng KI +5 đến 99999999999%", "Tăng KI", std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseIntrinsic(c.text);
    EXPECT_EQ(parsed.name, c.name);
    // A text without a name has no value worth comparing, so such rows check only the name and the
    // maximum.
    if (*c.name) {
      EXPECT_EQ(parsed.value, c.value);
    }
    EXPECT_EQ(intrinsicMaximum(c.text), c.maximum);
  }
}

TEST(AutoIntrinsic, AChoiceAndAPercentageItCanReachOrNothingStarts) {
  // With a maximum of 15, both 0 and 16 are out of range, and a text without a maximum gets the
  // same message. An empty choice and a choice without a name each have a message of their own.
  const struct {
    const char* chosen;
    int32_t param;
    const char* said;
  } cases[] = {
      {"", 5, "Chỉ số đã chọn không đúng! (1)"},
      {"Tăng sức đánh +5 đến 15%", 0, "Chỉ số đã chọn không đúng! (0)"},
      {"Tăng sức đánh +5 đến 15%", 16, "Chỉ số đã chọn không đúng! (0)"},
      {"Tăng sức đánh +5", 5, "Chỉ số đã chọn không đúng! (0)"},
      {"Tăng sức đánh đến 15%", 5, "Có lỗi xảy ra, vui lòng liên hệ ADMIN!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    HubHarness h;
    h.mod->curSelectIntrinsic = c.chosen;
    h.mod->SetAutoIntrinsic(c.param);
    EXPECT_EQ(h.lastInfo(), c.said);
    EXPECT_EQ(h.mod->paramIntrinsic, -1);
    // Gives a worker started by mistake 100 ms to send something. The wait is expected to time
    // out, so its result is not checked.
    updateUntil(h, [&] { return !h.v.sent.commands.empty(); }, std::chrono::milliseconds(100));
    EXPECT_TRUE(h.v.sent.commands.empty());
  }
}

TEST(AutoIntrinsic, RerollsUntilTheChosenOneReachesThePercentage) {
  HubHarness h;
  h.mod->curSelectIntrinsic = "Tăng sức đánh +5 đến 15%";
  // 12 lies within the maximum of 15. The choice is then cut down to its name, because the results
  // carry other percentages and can be matched by name only.
  h.mod->SetAutoIntrinsic(12);
  EXPECT_EQ(h.mod->paramIntrinsic, 12);
  EXPECT_EQ(h.mod->curSelectIntrinsic, "Tăng sức đánh");
  // One round is three commands, and the second CONFIRM_MENU is the last of them; waiting for it
  // makes the exact comparison of the list below possible.
  ASSERT_TRUE(updateUntil(h, [&] { return h.v.sent.count(toServer::CONFIRM_MENU) == 2; }));
  EXPECT_EQ(h.v.sent.commands, (std::vector<int8_t>{toServer::SPECIAL_SKILL, toServer::CONFIRM_MENU, toServer::CONFIRM_MENU}));
  EXPECT_EQ(h.v.sent.payloads[0], ByteArray{0});
  // The two confirmations differ only in their last byte, 2 and then 0, so their order matters.
  EXPECT_EQ(h.v.sent.payloads[1], (ByteArray{0, 5, 2}));
  EXPECT_EQ(h.v.sent.payloads[2], (ByteArray{0, 5, 0}));

  // Must exist before the event is handled, since the line it looks for is written during that
  // call.
  dispatch::DispatchLog log;
  h.mod->onEvent(event::IntrinsicResult{"Tăng sức đánh +nhiều"});
  EXPECT_TRUE(log.contains("no percentage in the intrinsic result: Tăng sức đánh +nhiều"));
  // 11 is below the wanted 12, so the target stays set, as it did after the unreadable result. The
  // next one, 13, is enough and clears it to -1.
  h.mod->onEvent(event::IntrinsicResult{"Tăng sức đánh +11%"});
  EXPECT_EQ(h.mod->paramIntrinsic, 12);
  h.mod->onEvent(event::IntrinsicResult{"Tăng sức đánh +13%"});
  EXPECT_EQ(h.mod->paramIntrinsic, -1);
  EXPECT_EQ(h.lastInfo(), "Mở nội tại Tăng sức đánh 13% thành công!");
  const size_t sent = h.v.sent.commands.size();
  // A timeout is what should happen here: 1200 ms of real time in which a worker still running
  // could send again.
  updateUntil(h, [&] { return h.v.sent.commands.size() > sent; }, std::chrono::milliseconds(1200));
  EXPECT_EQ(h.v.sent.commands.size(), sent) << "the worker ended with the reroll";
}

}  // namespace
}  // namespace kvo::test
