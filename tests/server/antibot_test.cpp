// The anti-bot question on the server: when it opens, how answers are checked, the penalty,
// the rate limit, and a question that outlives the connection. The test knows each answer
// because it makes the server's questions itself from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AntiBotQuestion.h"
#include "World.h"
#include "picture/Picture.h"
#include "picture/Png.h"
#include "server/client/LinkDriver.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/AntiBot.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

// Given to the server's config and to the test's own question maker, so both produce the same
// series of questions.
constexpr uint64_t SEED = 20240611;

// Keeps the order of arrival. The result is empty when nothing matches, so callers check its size
// before they index it.
std::vector<Frame> withCommand(const std::vector<Frame>& frames, int8_t command) {
  std::vector<Frame> out;
  std::copy_if(frames.begin(), frames.end(), std::back_inserter(out), [&](const Frame& f) { return f.command == command; });
  return out;
}

// The sub-commands of the -85 messages among the frames, in order.
std::vector<int> antiBotSubs(const std::vector<Frame>& frames) {
  std::vector<int> subs;
  for (const Frame& f : withCommand(frames, cmd::toClient::ANTI_BOT)) subs.push_back(f.payload.at(0));
  return subs;
}

std::vector<std::string> infoLines(const std::vector<Frame>& frames) {
  std::vector<std::string> lines;
  // Each message gets its own reader, and only the string at its start is read.
  for (const Frame& f : withCommand(frames, cmd::toClient::INFO)) lines.push_back(myReader(f.payload).readUTF());
  return lines;
}

messages::AntiBotQuestion questionIn(const std::vector<Frame>& frames) {
  for (const Frame& f : withCommand(frames, cmd::toClient::ANTI_BOT)) {
    // Lunges and the end of a question travel under the same command, so the sub-command decides
    // which message this is.
    if (f.payload.at(0) != cmd::toClient::antiBot::NEW_QUESTION) continue;
    myReader r(f.payload);
    // Steps over the sub-command, which q.read() does not expect.
    r.readByte();
    messages::AntiBotQuestion q;
    q.read(r);
    return q;
  }
  throw std::runtime_error("no new question among the frames");
}

// An answer of the same length that is wrong in its last character.
std::string wrongFor(const std::string& answer) {
  std::string wrong = answer;
  // An answer ending in A gets a C and any other gets an A. The length stays the same because an
  // attempt is judged only when its last character arrives. The answer must not be empty.
  wrong.back() = wrong.back() == 'A' ? 'C' : 'A';
  return wrong;
}

class AntiBotTest : public ::testing::Test {
 protected:
  ~AntiBotTest() override { std::filesystem::remove_all(dir); }
  // Runs as the initialiser of `config` and reads `dir`, so `dir` has to stay declared before it.
  ServerConfig makeConfig() {
    ServerConfig c = test::testConfig(dir);
    c.antiBotSeed = SEED;
    return c;
  }
  // The harness takes the config as the test adjusted it.
  void enter(const std::string& name) {
    // Created on first use: a test changes `config` before it calls enter(), and changes made
    // afterwards are not passed on by this function.
    if (!harness) harness = std::make_unique<test::WorldHarness>(config);
    link = harness->driver(++links);
    link->exchangeKeys();
    entered = link->enterAsNewGuest(name);
  }
  World& world() { return harness->world; }
  int64_t& now() { return harness->now; }
  // Looked up anew on each call through the guest's account, so it also works after a reconnect.
  // The result is dereferenced unchecked, so the character has to be online.
  Player& player() { return *world().onlineWith(*harness->backend.store().find(entered.guest)); }
  // Ticks up to and including `until`, keeping what the link was sent.
  std::vector<Frame> tickTo(int64_t until) {
    // With `until` equal to now() the loop is skipped and exactly one tick runs, which is how the
    // tests trigger a question that is due. If the distance is not a multiple of TICK_MS, the last
    // tick falls after `until`.
    for (; now() < until; now() += World::TICK_MS) harness->tick(now());
    harness->tick(now());
    return link->receive();
  }
  // A steady typist: one character every CHARACTER_MS. A flood: all of them at once.
  std::vector<Frame> type(const std::string& characters, bool flood = false) {
    for (char ch : characters) {
      // Moves the clock without ticking the world, so whatever comes back was caused by the
      // characters and not by a timer. In a flood all characters carry the same time.
      if (!flood) now() += AntiBot::CHARACTER_MS;
      link->send(cmd::toServer::ANTI_BOT_ANSWER, messages::encode(messages::AntiBotAnswer{static_cast<uint8_t>(ch)}));
    }
    return link->receive();
  }
  // The next question the server makes, and the one it sent.
  AntiBotQuestion expectQuestion(const std::vector<Frame>& frames) {
    // Advances the test's series by one. It has to be called once for every question the server
    // makes, in order, even when the answer is not needed; otherwise later comparisons are made
    // against the wrong question.
    const AntiBotQuestion made = expected.next();
    const messages::AntiBotQuestion sent = questionIn(frames);
    EXPECT_EQ(sent.keys, made.keys);
    EXPECT_EQ(sent.picture, ByteArray(made.png.begin(), made.png.end()));
    return made;
  }

  std::filesystem::path dir = test::freshDataDir("antibot");
  ServerConfig config = makeConfig();
  std::unique_ptr<test::WorldHarness> harness;
  std::unique_ptr<test::LinkDriver> link;
  uint64_t links = 0;
  test::Entered entered;
  // Must start from the same seed as the server and be advanced only through expectQuestion().
  AntiBotQuestionMaker expected{SEED};
};

TEST(AntiBotQuestionMaker, AnswersKeysAndPicturesFollowTheRules) {
  AntiBotQuestionMaker maker(99);
  std::set<std::string> answers;
  for (int i = 0; i < 300; ++i) {
    const AntiBotQuestion q = maker.next();
    answers.insert(q.answer);
    ASSERT_GE(q.answer.size(), static_cast<size_t>(AntiBotQuestionMaker::ANSWER_MIN));
    ASSERT_LE(q.answer.size(), static_cast<size_t>(AntiBotQuestionMaker::ANSWER_MAX));
    ASSERT_EQ(q.keys.size(), AntiBotQuestionMaker::KEY_COUNT);
    for (char ch : q.answer) {
      ASSERT_NE(AntiBotQuestionMaker::ALPHABET.find(ch), std::string_view::npos) << q.answer;
      ASSERT_NE(q.keys.find(ch), std::string::npos) << "a character of the answer is not offered";
    }
    // A set drops repeats, so equal sizes mean that every key is different.
    ASSERT_EQ(std::set<char>(q.keys.begin(), q.keys.end()).size(), q.keys.size()) << "a key offered twice";
    const auto size = picture::readPngSize(q.png);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, static_cast<uint32_t>(AntiBotQuestionMaker::PICTURE_W * picture::Picture::SCALE));
    EXPECT_EQ(size->height, static_cast<uint32_t>(AntiBotQuestionMaker::PICTURE_H * picture::Picture::SCALE));
    ASSERT_LE(q.png.size(), 0xFFFFu) << "the picture's length travels as a ushort";
    const std::string bytes(q.png.begin(), q.png.end());
    // The picture is meant to be the only place where the answer can be seen, so its letters must
    // not appear as text in the file, such as in a PNG text chunk.
    EXPECT_EQ(bytes.find(q.answer), std::string::npos) << "the answer readable in the file";
  }
  // Answers are random, so a few repeats among 300 are allowed.
  EXPECT_GT(answers.size(), 290u) << "answers repeat";
  AntiBotQuestionMaker a(5), b(5);
  EXPECT_EQ(a.next().png, b.next().png) << "one seed, one series";
}

TEST_F(AntiBotTest, TheAnswerTypedInOrderEndsTheQuestionAndKillsCountAgain) {
  // Set before enter(), which builds the server from the config.
  config.antiBotNow = true;
  enter("Người Trả Lời");
  // Entering alone asks nothing; the question comes with the next tick.
  EXPECT_FALSE(world().antiBot().isOpen(player()));
  const AntiBotQuestion q = expectQuestion(tickTo(now()));
  EXPECT_TRUE(world().antiBot().isOpen(player()));

  // Typed in lower case to show that case does not matter.
  std::string lower = q.answer;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  // No frame of any kind may come back before the answer has its full length.
  EXPECT_TRUE(type(lower.substr(0, lower.size() - 1)).empty()) << "judged before the last character";
  const auto frames = type(lower.substr(lower.size() - 1));
  EXPECT_EQ(antiBotSubs(frames), std::vector<int>{cmd::toClient::antiBot::OVER});
  EXPECT_FALSE(world().antiBot().isOpen(player()));

  // Closed: further characters are ignored, and the question does not come back by itself.
  EXPECT_TRUE(type(q.answer).empty());
  // The setting that asked at once is still on, so this also shows that it asks only one time per
  // answered question.
  EXPECT_TRUE(antiBotSubs(tickTo(now() + 10 * AntiBot::ANSWER_MS)).empty());
}

TEST_F(AntiBotTest, WrongAnswersAreCountedALineFeedStartsOver) {
  config.antiBotNow = true;
  enter("Người Gõ Sai");
  const AntiBotQuestion q = expectQuestion(tickTo(now()));
  // One of three attempts is used up, which leaves the 2 in the text.
  EXPECT_EQ(infoLines(type(wrongFor(q.answer))), std::vector<std::string>{"Sai rồi, còn 2 lần trả lời"});
  // A typo, a line feed, then the answer: the attempt started over and costs nothing.
  EXPECT_TRUE(type(q.answer.substr(0, 2) + "\n").empty());
  EXPECT_EQ(antiBotSubs(type(q.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
}

TEST_F(AntiBotTest, ThreeWrongAnswersSendTheCharacterHomeWithAFreshQuestion) {
  config.antiBotNow = true;
  enter("Người Đi Xa");
  const int home = entered.map.mapID;
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(entered.map.info.exits.empty());
  const auto& exit = entered.map.info.exits.front();
  // Walks to the middle of the exit's width and its lower edge, so that the map change requested
  // next is made from inside the exit.
  link->send(cmd::toServer::CHAR_MOVE,
             messages::encode(messages::MoveRequest{0, static_cast<int16_t>((exit.minX + exit.maxX) / 2), exit.maxY}));
  link->send(cmd::toServer::CHANGE_MAP, {});
  ASSERT_NE(player().zone->map().id, home);
  // The first tick runs only now, so the question opens while the character is away from home.
  const AntiBotQuestion q = expectQuestion(tickTo(now()));

  type(wrongFor(q.answer));
  type(wrongFor(q.answer));
  // Only the third answer's frames are kept; they should hold both the way home and the next
  // question.
  const auto frames = type(wrongFor(q.answer));
  EXPECT_EQ(player().zone->map().id, home);
  ASSERT_EQ(withCommand(frames, cmd::toClient::MAP_ENTRY).size(), 1u);
  const AntiBotQuestion again = expectQuestion(frames);
  EXPECT_TRUE(world().antiBot().isOpen(player()));
  // Only anti-bot messages are looked at, so a line about a wrong answer would not matter here.
  // What must not come is the end of the question.
  EXPECT_EQ(antiBotSubs(type(q.answer)), std::vector<int>{}) << "the old answer still counts";
  // The old answer's characters may still be in the attempt, so a line feed clears them first.
  EXPECT_EQ(antiBotSubs(type("\n" + again.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
}

TEST_F(AntiBotTest, TheMonsterLungesNowAndThenAndSilenceIsPenalised) {
  config.antiBotNow = true;
  enter("Người Im Lặng");
  const int64_t opened = now();
  expectQuestion(tickTo(now()));
  const auto frames = tickTo(opened + AntiBot::ANSWER_MS);
  // One fewer than the intervals that fit, because the last one falls on the deadline, where the
  // new question comes instead. If six intervals fitted, there would be five lunges and then the
  // question.
  const int lunges = static_cast<int>(AntiBot::ANSWER_MS / AntiBot::LUNGE_EVERY_MS) - 1;
  std::vector<int> subs(static_cast<size_t>(lunges), cmd::toClient::antiBot::LUNGE);
  subs.push_back(cmd::toClient::antiBot::NEW_QUESTION);
  EXPECT_EQ(antiBotSubs(frames), subs);
  // The map is entered again although the character never left home: running out of time brings
  // the same penalty as three wrong answers.
  EXPECT_EQ(withCommand(frames, cmd::toClient::MAP_ENTRY).size(), 1u) << "not sent home";
  // The penalty's question is the second in the series, not a repeat of the first.
  expectQuestion(frames);
}

TEST_F(AntiBotTest, AFloodOfCharactersIsHeldToItsRate) {
  config.antiBotNow = true;
  enter("Người Gõ Nhanh");
  const AntiBotQuestion q = expectQuestion(tickTo(now()));
  // One burst is taken at once, the rest of a flood is dropped: the answer sent right after
  // it is not read at all.
  type("\n" + std::string(200, 'Z'), true);
  // Even the line feed in front is dropped, since the clock has not moved since the flood.
  EXPECT_EQ(antiBotSubs(type("\n" + q.answer, true)), std::vector<int>{});
  EXPECT_TRUE(world().antiBot().isOpen(player()));
  // At a typist's pace characters are taken again.
  EXPECT_EQ(antiBotSubs(type("\n" + q.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
}

TEST_F(AntiBotTest, TheScheduleAsksEverySoManyMinutesAfterTheLastAnswer) {
  config.antiBotEveryMinutes = 1;
  enter("Người Đúng Giờ");
  const int64_t start = now();
  // Stops one tick before the minute is full.
  EXPECT_TRUE(antiBotSubs(tickTo(start + 60000 - World::TICK_MS)).empty()) << "asked early";
  const AntiBotQuestion q = expectQuestion(tickTo(start + 60000));
  ASSERT_EQ(antiBotSubs(type(q.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
  // Typing moved the clock past the first minute, so the next interval is measured from the answer
  // and not from the start.
  const int64_t answeredAt = now();
  EXPECT_TRUE(antiBotSubs(tickTo(answeredAt + 60000 - World::TICK_MS)).empty());
  expectQuestion(tickTo(answeredAt + 60000));
}

TEST_F(AntiBotTest, ManyKillsWithNoInputOfItsOwnForLongBringTheQuestion) {
  config.antiBotKills = 3;
  config.antiBotQuietMs = 60000;
  enter("Người Săn");
  const int64_t start = now();
  // Sets the clock directly and reports the kills without a fight, so no tick can ask a question
  // in between.
  const auto killsAt = [&](int64_t at, int kills) {
    now() = at;
    for (int i = 0; i < kills; ++i) world().antiBot().killed(world(), player());
    return antiBotSubs(link->receive());
  };
  myWriter chat;
  chat.writeUTF("xin chào");

  // Quiet for long enough, but two kills are fewer than the three needed.
  EXPECT_TRUE(killsAt(start + 61000, 2).empty());
  link->send(cmd::toServer::CHAT, *chat.getData());  // a person is there: the count starts over
  EXPECT_TRUE(killsAt(start + 62000, 3).empty()) << "enough kills, but the last chat was a second ago";
  now() = start + 100000;
  link->send(cmd::toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, 100, std::nullopt}));
  // The chat was at 61000, so at 122000 the player has been quiet for 61 seconds, and this is the
  // fourth kill since. Had the move at 100000 counted as a sign of a person, the quiet time would
  // be only 22 seconds and nothing would be asked.
  EXPECT_EQ(killsAt(start + 122000, 1), std::vector<int>{cmd::toClient::antiBot::NEW_QUESTION})
      << "moves are what automatic play sends too";
  EXPECT_TRUE(world().antiBot().isOpen(player()));
  EXPECT_TRUE(killsAt(start + 123000, 10).empty()) << "kills while open ask nothing more";
}

TEST_F(AntiBotTest, KillsBringNothingWhileTheQuestionIsOpen) {
  config.antiBotNow = true;
  enter("Người Săn Quái");
  const AntiBotQuestion q = expectQuestion(tickTo(now()));
  Monster& m = player().zone->monsters().at(0);
  // Puts the character 20 to the side of the monster, at the same height, so that the attack is
  // made from close by.
  link->send(cmd::toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, static_cast<int16_t>(m.x + 20), m.y}));
  const auto killOne = [&] {
    // One point of health left, so a single hit kills whatever the character's strength is.
    m.hp = 1;
    messages::AttackRequest attack;
    attack.mobs.push_back({0, false});
    link->send(cmd::toServer::ATTACK_MOBS, messages::encode(attack, cmd::toServer::ATTACK_MOBS));
    return link->receive();
  };
  const int64_t power = player().character->power;
  const auto open = killOne();
  // Fatal, because the first element is read next. The kill itself is still announced while a
  // question is open; only its rewards are missing.
  ASSERT_EQ(withCommand(open, cmd::toClient::MOB_DIE).size(), 1u);
  EXPECT_TRUE(test::decodeFrame<messages::MobDie>(withCommand(open, cmd::toClient::MOB_DIE)[0], messages::LongWidth::Eight)
                  .drops.empty());
  EXPECT_TRUE(withCommand(open, cmd::toClient::ME_EXP).empty());
  EXPECT_EQ(player().character->power, power);

  ASSERT_EQ(antiBotSubs(type(q.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
  tickTo(now() + 10000);  // the monster comes back
  // The same monster and the same attack as before, so the difference in rewards comes from the
  // answered question.
  const auto answered = killOne();
  ASSERT_EQ(withCommand(answered, cmd::toClient::MOB_DIE).size(), 1u);
  EXPECT_FALSE(test::decodeFrame<messages::MobDie>(withCommand(answered, cmd::toClient::MOB_DIE)[0], messages::LongWidth::Eight)
                   .drops.empty());
  EXPECT_GT(player().character->power, power);
}

TEST_F(AntiBotTest, AQuestionLeftOpenIsAskedAgainOnReturn) {
  config.antiBotNow = true;
  enter("Người Bỏ Chạy");
  const AntiBotQuestion q = expectQuestion(tickTo(now()));
  // The old connection is closed before the new one is made, so the character really leaves and
  // returns.
  link.reset();
  link = harness->driver(++links);
  link->exchangeKeys();
  entered = link->enterAgain(entered.guest, entered.charId);
  // Checked before any tick: the question stayed with the character and was not opened anew by the
  // clock.
  EXPECT_TRUE(world().antiBot().isOpen(player())) << "escaped by leaving";
  // The return brings the next question in the series instead of the old picture, so leaving gives
  // no extra time with a known one.
  const AntiBotQuestion again = expectQuestion(tickTo(now()));
  EXPECT_EQ(antiBotSubs(type(q.answer)), std::vector<int>{}) << "the old answer still counts";
  EXPECT_EQ(antiBotSubs(type("\n" + again.answer)), std::vector<int>{cmd::toClient::antiBot::OVER});
}

}  // namespace
}  // namespace kvo::server
