// The anti-bot question in play against the server the test started: it asks at once, the
// client shows the picture and the keys, a wrong answer leaves the question open and the
// right one ends it. The test knows the answer: it makes the server's first question itself
// from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "AntiBotQuestion.h"
#include "e2e/support/PlayFixture.h"
#include "shell/GameCanvas.h"
#include "world/MapState.h"

namespace kvo::test {
namespace {

constexpr uint64_t SEED = 4242;

using AntiBotPlay = PlayFixture;

TEST_F(AntiBotPlay, AWrongAnswerLeavesTheQuestionOpenAndTheRightOneEndsIt) {
  serverConfig.antiBotNow = true;
  serverConfig.antiBotSeed = SEED;
  startServer();
  startClient();
  Main& m = enterAsNewPlayer("Người Trả Lời");
  const Capcha& q = m.mapState().capcha;
  ASSERT_TRUE(runUntil([&] { return q.isOpen(); })) << "no question";
  const server::AntiBotQuestion expected = server::AntiBotQuestionMaker(SEED).next();
  std::string keys;
  for (const auto& k : q.strCapcha) keys += k;
  EXPECT_EQ(keys, expected.keys);
  ASSERT_TRUE(q.imgCapcha) << "the picture was not read";
  EXPECT_EQ(q.imgCapcha->getWidth(), server::AntiBotQuestionMaker::PICTURE_W * 4);

  std::string wrong = expected.answer;
  wrong[0] = wrong[0] == 'A' ? 'C' : 'A';
  type(m, wrong);
  const auto toldWrong = [&] {
    const auto& lines = m.mapState().info1.lines;
    return std::any_of(lines.begin(), lines.end(), [](const InfoMe::Line& l) { return l.text.rfind("Sai rồi", 0) == 0; });
  };
  ASSERT_TRUE(runUntil(toldWrong)) << "no word on the answer";
  EXPECT_TRUE(q.isOpen());

  std::string answer = expected.answer;
  std::transform(answer.begin(), answer.end(), answer.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  type(m, answer);
  ASSERT_TRUE(runUntil([&] { return !q.isOpen(); })) << "the right answer did not end the question";
  EXPECT_EQ(q.keyInput.substr(5 - expected.answer.size()), expected.answer) << "the input shows the last characters";
  frames(2);
  EXPECT_FALSE(q.isShown()) << "the monster did not burst";
}

}  // namespace
}  // namespace kvo::test
