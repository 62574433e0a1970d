// The anti-bot question on the client: the input it shows, the monster's motion, the touch
// keys and typed answers on the game screen, the attacks it refuses, and its drawing and burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "game/Actions.h"
#include "platform/mGraphics.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "wire/Commands.h"
#include "world/Capcha.h"
#include "world/MapState.h"
#include "world/MobCapcha.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

using test::GROUND_Y;

// Tests the anti-bot question first on its own and then through the game screen. Capcha and
// MobCapcha are driven directly for the input row and the monster's motion. The fixture's tests
// open a question on the map state's Capcha, set pointer flags or a typed code, call updateKey or
// paint, and read back what was sent and drawn. The tests make those calls themselves, so they
// decide how many paints pass.
constexpr int8_t ANSWER = cmd::toServer::ANTI_BOT_ANSWER;

TEST(CapchaInput, ShowsTheLastFiveCharactersUpperCased) {
  // The row starts as five dashes and an entry pushes it left by one, so after a to f the A is
  // gone. A line feed or an empty string pushes in a dash. ắ counts as one character and keeps its
  // lower case.
  const struct {
    std::vector<std::string> entered;
    std::string shown;
  } cases[] = {
      {{}, "-----"},
      {{"a", "b", "c"}, "--ABC"},
      {{"a", "b", "c", "d", "e"}, "ABCDE"},
      {{"a", "b", "c", "d", "e", "f"}, "BCDEF"},
      {{"x", "\n"}, "---X-"},
      {{"x", ""}, "---X-"},
      {{"ắ", "1", "2", "3", "4"}, "ắ1234"},
      {{"ắ", "1", "2", "3", "4", "5"}, "12345"},
  };
  for (const auto& c : cases) {
    Capcha q;
    q.open(std::nullopt, "AB");
    for (const auto& ch : c.entered) q.enter(ch);
    EXPECT_EQ(q.keyInput, c.shown) << testing::PrintToString(c.entered);
  }
}

TEST(CapchaKeys, OneKeyPerCharacterAndAFreshInputForEachQuestion) {
  Capcha q;
  q.open(std::nullopt, "AĐ3");
  EXPECT_EQ(q.strCapcha, (std::vector<std::string>{"A", "Đ", "3"}));
  EXPECT_EQ(q.keyCapcha, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(q.keyAt(1), u'Đ');
  q.enter("a");
  // Forty characters are more than MAX_KEYS allows; both lists are cut to the same length, so an
  // index fits either.
  q.open(std::nullopt, std::string(40, 'K'));
  EXPECT_EQ(q.keyInput, "-----") << "a second question replaces the input";
  EXPECT_EQ(q.strCapcha.size(), Capcha::MAX_KEYS);
  EXPECT_EQ(q.keyCapcha.size(), Capcha::MAX_KEYS);
}

TEST(MobCapchaMotion, ALungeReachesForTheCharacterFiveDrawingsThenItGoesBehind) {
  MobCapcha m;
  m.isAttack = true;
  // The character at map (300, 240) facing right, the camera at (100, 50).
  for (int drawing = 1; drawing <= MobCapcha::LUNGE_DRAWINGS; ++drawing) {
    // On screen the character is at 300 - 100 = 200, 240 - 50 = 190. The fifth call still aims
    // there, though isAttack is cleared by its end.
    m.aim(300, 240, 1, 100, 50, 3);
    EXPECT_EQ(m.cmtoX, 200) << drawing;
    EXPECT_EQ(m.cmtoY, 190) << drawing;
  }
  EXPECT_FALSE(m.isAttack);
  // x is 200 - 20 and y is 190 - 40. The last argument is the tick, and it must divide by 3 here
  // or x would stay at 200.
  m.aim(300, 240, 1, 100, 50, 3);
  EXPECT_EQ(m.cmtoX, 180) << "20 behind a character facing right";
  EXPECT_EQ(m.cmtoY, 150);
  m.aim(300, 240, -1, 100, 50, 4);
  EXPECT_EQ(m.cmtoX, 180) << "x follows only on every third tick";
  m.aim(300, 240, -1, 100, 50, 6);
  EXPECT_EQ(m.cmtoX, 220) << "20 behind a character facing left";
}

TEST(MobCapchaMotion, AQuarterOfTheWayPerDrawingWithSixteenthCarryAndThreeFrames) {
  MobCapcha m;
  m.cmtoX = 100;
  std::vector<int32_t> xs;
  for (int i = 0; i < 3; ++i) {
    // From 0 to 100 the steps are 25, 18.75 and 15: the 12/16 left over by the second is added to
    // the third's 14.25, giving 58 where plain rounding down would give 57.
    m.moveCamera();
    xs.push_back(m.cmx);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{25, 43, 58}));
  std::vector<int32_t> frames;
  // Three moves are done already, so the samples at i = 4, 9 and 14 follow the 5th, 10th and 15th
  // move.
  for (int i = 3; i < 15; ++i) {
    m.moveCamera();
    if (i % 5 == 4) frames.push_back(m.f);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 0}));
  m.aim(0, 0, 1, -200, 0, 0);
  EXPECT_EQ(m.dir, 1) << "at or left of the character it faces right";
  m.aim(0, 0, 1, 0, 0, 0);
  EXPECT_EQ(m.dir, -1);
}

class AntiBotScreenTest : public ::testing::Test {
 protected:
  AntiBotScreenTest() {
    auto me = main().world().myCharz();
    me->cx = me->cxSend = 300;
    me->cy = me->cySend = GROUND_Y;
    canvas().w = 360;
    canvas().h = 640;
    canvas().isTouch = canvas().isTouchControl = true;
    // loadCamera also derives the key pitch from the canvas width, so the size is set first.
    gs().loadCamera(false, -1, -1);
  }
  Main& main() { return world.main(); }
  GameScr& gs() { return main().gameScr(); }
  GameCanvas& canvas() { return main().gameCanvas(); }
  Capcha& capcha() { return main().mapState().capcha; }
  // The characters the client sent as answers, in order.
  std::string sentAnswer() const {
    std::string out;
    // Byte 1 of the payload is taken as the character, which works for codes that fit one byte.
    for (size_t i = 0; i < world.sent.commands.size(); ++i)
      if (world.sent.commands[i] == ANSWER) out += static_cast<char>(world.sent.payloads[i].at(1));
    return out;
  }
  // Sets flags alone; updateKey must run to act on them. A finished tap raises click and release
  // together.
  void touch(int32_t x, int32_t y, bool released) {
    canvas().px = x;
    canvas().py = y;
    canvas().isPointerDown = !released;
    canvas().isPointerClick = canvas().isPointerJustRelease = released;
  }
  std::vector<std::string> paintedTexts() {
    mGraphics& g = main().g();
    // Clearing first keeps the texts to this one paint. The paint also moves the burst on, so
    // calling this twice is not the same as once.
    g.xoaDanhSachLenh();
    gs().paint(g);
    std::vector<std::string> out;
    for (const auto& c : g.commands())
      if (const auto* s = std::get_if<DrawString>(&c)) out.push_back(s->text);
    return out;
  }

  test::MotionWorld world;
};

TEST_F(AntiBotScreenTest, TheKeyPitchFollowsTheCanvasWidth) {
  for (const auto& [width, pitch] : {std::pair{200, 30}, {201, 40}, {640, 40}}) {
    canvas().w = width;
    gs().loadCamera(false, -1, -1);
    EXPECT_EQ(gs().disXC, pitch) << width;
  }
}

TEST_F(AntiBotScreenTest, AFingerLightsAKeyAndACompletedTapEntersItWithoutWalking) {
  // Four keys 40 apart fill 160 of 360 pixels, so the row starts at (360 - 160) / 2 = 100 and x
  // 150 falls on index 1, the B.
  capcha().open(std::nullopt, "AB3C");
  const int32_t row = canvas().h - 30;
  touch(150, row, false);
  gs().updateKey();
  EXPECT_EQ(capcha().keyCapcha, (std::vector<int32_t>{-1, 1, -1, -1})) << "keys start at 100, 40 apart";
  EXPECT_EQ(sentAnswer(), "");
  touch(150, row, true);
  gs().updateKey();
  EXPECT_EQ(sentAnswer(), "B");
  EXPECT_EQ(capcha().keyInput, "----B");
  EXPECT_FALSE(main().world().myCharz()->hasCurrentMovePoint) << "a tap on the keys walked";
  EXPECT_TRUE(canvas().isPointerClick) << "the key row leaves the pointer flags alone";

  touch(99, row, true);
  gs().updateKey();
  EXPECT_EQ(capcha().keyCapcha, (std::vector<int32_t>{-1, -1, -1, -1}));
  EXPECT_EQ(sentAnswer(), "B") << "left of the first key";
}

TEST_F(AntiBotScreenTest, TypedCharactersGoToAnOpenQuestionOnly) {
  canvas().keyAsciiPress = 'a';
  gs().updateKey();
  // Without a question the typed character is the skill keys' (which then forget it) and the
  // features' (through keyPress), never an answer.
  EXPECT_EQ(sentAnswer(), "") << "no question: the typed character is no answer";

  capcha().open(std::nullopt, "AB3C");
  // Codes go out in lower case as typed though the row shows capitals. The 0 afterwards means the
  // press is used up and cannot answer twice.
  for (int32_t ch : {'a', 'b', '\n'}) {
    canvas().keyAsciiPress = ch;
    gs().updateKey();
    EXPECT_EQ(canvas().keyAsciiPress, 0);
  }
  EXPECT_EQ(sentAnswer(), "ab\n") << "the line feed still goes as its code";
  EXPECT_EQ(capcha().keyInput, "--AB-");
}

TEST_F(AntiBotScreenTest, NoAttackWhileOpenAndAttacksWorkAgainAfterTheBurst) {
  auto mob = std::make_shared<Mob>();
  mob->mobId = 0;
  auto skill = std::make_shared<Skill>();
  auto attack = std::make_shared<SkillTemplate>();
  attack->type = 1;
  skill->template_ = attack;
  const auto me = main().world().myCharz();
  me->myskill = skill;
  me->FocusManualTo(mob);
  capcha().open(std::nullopt, "AB");
  main().actions().attackAtHit();  // the skill animation's hit
  EXPECT_EQ(world.sent.count(cmd::toServer::ATTACK_MOBS), 0);
  // No paint follows, so closing alone lets attacks through again, before the burst is drawn.
  capcha().close();
  main().actions().attackAtHit();
  EXPECT_EQ(world.sent.count(cmd::toServer::ATTACK_MOBS), 1);
}

TEST_F(AntiBotScreenTest, TheQuestionIsDrawnUntilItsMonsterHasBurstOnce) {
  capcha().open(std::nullopt, "AB");
  capcha().enter("x");
  auto texts = paintedTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "----X"), texts.end()) << "the input over the monster";
  EXPECT_NE(std::find(texts.begin(), texts.end(), "B"), texts.end()) << "the touch keys";

  // Closing removes the keys at once; the next paint still shows the monster, leaves explode
  // cleared, and the one after shows no input.
  capcha().close();
  texts = paintedTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "B"), texts.end()) << "keys after the end";
  EXPECT_NE(std::find(texts.begin(), texts.end(), "----X"), texts.end()) << "the burst's drawing shows the monster";
  EXPECT_FALSE(capcha().mob.explode) << "burst more than once";
  texts = paintedTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "----X"), texts.end()) << "drawn after its burst";
}

}  // namespace
}  // namespace kvo
