// The anti-bot question's messages (-85): a new question with its picture and keys, the
// lunge, the end; payloads cut short and pictures that cannot be read.
#include <gtest/gtest.h>

#include "picture/Picture.h"
#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"

namespace kvo::test::dispatch {
namespace {

namespace antiBot = cmd::toClient::antiBot;
constexpr int8_t ANTI_BOT = cmd::toClient::ANTI_BOT;

// Builds a complete question: sub-command, picture length as a short, picture bytes, then the keys
// as one string. Tests of broken messages assemble theirs by hand.
Payload question(Harness& v, const std::vector<uint8_t>& picture, const std::string& keys) {
  Payload p = v.payload();
  p.b(antiBot::NEW_QUESTION).s(static_cast<int>(picture.size()));
  p.writer().write(ByteArray(picture.begin(), picture.end()));
  p.t(keys);
  return p;
}

std::vector<uint8_t> aPicture() {
  picture::Picture p(10, 4);
  p.fill({200, 200, 200, 255});
  return p.png();
}

TEST(HandlerAntiBot, ANewQuestionOpensWithItsPictureAndKeysAndReplacesAnOpenOne) {
  Harness v;
  Capcha& q = v.map().capcha;
  v.dispatch(ANTI_BOT, question(v, aPicture(), "XY7"));
  ASSERT_TRUE(q.isOpen());
  ASSERT_TRUE(q.imgCapcha);
  // The picture is 10 pixels wide and ends up four times as wide.
  EXPECT_EQ(q.imgCapcha->getWidth(), 40);
  // The key string is split into single characters, and each gets its own entry in keyCapcha,
  // starting at -1.
  EXPECT_EQ(q.strCapcha, (std::vector<std::string>{"X", "Y", "7"}));
  EXPECT_EQ(q.keyCapcha, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(q.keyInput, "-----");

  // Leaves a typed key behind, so the check for "-----" shows that a new question discards old
  // input.
  q.enter("x");
  v.dispatch(ANTI_BOT, question(v, aPicture(), "AB"));
  EXPECT_TRUE(q.isOpen());
  EXPECT_EQ(q.strCapcha, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(q.keyCapcha.size(), 2u);
  EXPECT_EQ(q.keyInput, "-----");
}

TEST(HandlerAntiBot, AQuestionCutShortIsLoggedAndOpensNothing) {
  Harness v;
  DispatchLog log;
  Payload cut = v.payload();
  // Promises 500 picture bytes but carries two.
  cut.b(antiBot::NEW_QUESTION).s(500).b(1).b(2);
  v.dispatch(ANTI_BOT, cut);
  // Here the picture is whole and only the keys are missing. The question may open only after
  // everything has been read.
  Payload noKeys = v.payload();
  const auto png = aPicture();
  noKeys.b(antiBot::NEW_QUESTION).s(static_cast<int>(png.size()));
  noKeys.writer().write(ByteArray(png.begin(), png.end()));
  v.dispatch(ANTI_BOT, noKeys);
  EXPECT_FALSE(v.map().capcha.isOpen());
  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=-85"));
}

TEST(HandlerAntiBot, AnUnreadablePictureGivesAQuestionWithoutOneLoggedOnce) {
  Harness v;
  DispatchLog log;
  const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'p', 'n', 'g'};
  v.dispatch(ANTI_BOT, question(v, junk, "AB"));
  v.dispatch(ANTI_BOT, question(v, junk, "AB"));
  EXPECT_TRUE(v.map().capcha.isOpen());
  EXPECT_FALSE(v.map().capcha.imgCapcha);
  // Both messages carry the same junk, and the second must not add another log line.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("picture cannot be read") != std::string::npos; }),
            1);
}

TEST(HandlerAntiBot, LungesAndTheEndApplyOnlyToAnOpenQuestion) {
  Harness v;
  Capcha& q = v.map().capcha;
  const auto sub = [&](int8_t s) { v.dispatch(ANTI_BOT, v.payload().b(s)); };
  // No question has been opened yet, so both must leave the monster untouched.
  sub(antiBot::LUNGE);
  sub(antiBot::OVER);
  EXPECT_FALSE(q.mob.isAttack);
  EXPECT_FALSE(q.mob.explode) << "a stray end would burst the next question at once";

  v.dispatch(ANTI_BOT, question(v, aPicture(), "AB"));
  sub(antiBot::LUNGE);
  EXPECT_TRUE(q.mob.isAttack);
  sub(7);
  EXPECT_TRUE(q.isOpen()) << "an unknown sub-command";
  sub(antiBot::OVER);
  EXPECT_FALSE(q.isOpen()) << "attacks are allowed again at once";
  EXPECT_TRUE(q.mob.explode) << "the monster bursts at its next drawing";
  // Closed and shown are separate states: the question no longer blocks anything but stays on
  // screen so the burst can be drawn.
  EXPECT_TRUE(q.isShown());
}

}  // namespace
}  // namespace kvo::test::dispatch
