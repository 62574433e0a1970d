// The first quest on the server, without sockets: what the client is told at entry, a talk
// and kills advancing it step by step, the steps that are not it changing nothing, and the
// reward at the end, from where the client opens the entrances.
#include <gtest/gtest.h>

#include <algorithm>

#include "Combat.h"
#include "Quest.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

using namespace messages;
using test::decodeFrame;
using test::infoLines;

constexpr int ELDER = 0, HERBALIST = 3, SMITH = 4, DINOSAUR = 1, LIZARD = 2, BAT = 4;
constexpr int VILLAGE = 0, NEXT_MAP = 1;  // of the first gender
constexpr int16_t HP_POTION = 8;

// Gives the first frame with that command, or null. The pointer leads into the caller's vector, so
// frames from a temporary may only be compared with null in the same expression.
const Frame* find(const std::vector<Frame>& frames, int8_t command) {
  const auto f = std::find_if(frames.begin(), frames.end(), [&](const Frame& x) { return x.command == command; });
  return f == frames.end() ? nullptr : &*f;
}

// Public: the cases of a table reach into the fixture.
class QuestTest : public ::testing::Test {
 public:
  void SetUp() override {
    link = harness.driver(1);
    link->exchangeKeys();
    entered = link->enterAsNewGuest("Người Mới");
  }
  Player& player() { return *world.playing(entered.charId); }
  // Reads the character in the backend's store, so the tests check what the server keeps and not
  // only what it sent.
  CharacterPlay& play() { return harness.backend.store().character(entered.charId)->play; }
  void putOn(int mapId) {
    world.placeOnMap(player(), mapId, 400, static_cast<int16_t>(world.worldData().map(mapId)->groundY()), 0);
  }
  std::vector<Frame> talkTo(int npc) {
    // Output left from earlier steps is taken first, so the frames returned belong to this talk
    // alone.
    link->receive();
    link->send(toServer::OPEN_MENU, ByteArray{0, static_cast<int8_t>(npc)});
    return link->receive();
  }
  // Kills a monster of that template in the player's zone (it comes back for the next one).
  std::vector<Frame> kill(int mobTemplate) {
    auto& mobs = player().zone->monsters();
    const auto m = std::find_if(mobs.begin(), mobs.end(), [&](const Monster& x) { return x.templateId == mobTemplate; });
    // A throw, because gtest's ASSERT macros need a function that returns void.
    if (m == mobs.end()) throw std::runtime_error("no such monster here");
    // Waits out a whole respawn time first, so that a monster killed by the previous call is alive
    // again; three kills in a row may all hit the same one.
    advance(ServerConfig{}.mobRespawnMs);
    // With one hit point left a single hit is enough, whatever damage a new character does. This
    // must follow the wait, since a respawn would set the hit points anew.
    m->hp = 1;
    // The player steps next to the monster before striking, and the answers to the move are
    // dropped so that only those to the attack are returned.
    link->send(toServer::CHAR_MOVE, encode(MoveRequest{0, static_cast<int16_t>(m->x + 20), m->y}));
    link->receive();
    AttackRequest r;
    // The attack names a monster by its index in the zone's list, not by its template.
    r.mobs.push_back({static_cast<int>(m - mobs.begin()), false});
    link->send(toServer::ATTACK_MOBS, encode(r, toServer::ATTACK_MOBS));
    return link->receive();
  }
  // Moves the clock in steps of at most one tick, the last one shortened to land on the end. The
  // loop relies on tick() setting harness.now to the time it is given.
  void advance(int64_t ms) {
    for (const int64_t end = harness.now + ms; harness.now < end;) harness.tick(std::min(end, harness.now + World::TICK_MS));
  }

  // The fixed seed makes the fights roll the same on every run. The harness is declared before the
  // reference and the link that use it, so it is built first and destroyed last.
  test::WorldHarness harness{[] {
    ServerConfig c = test::testConfig({});
    c.fightSeed = 3;
    return c;
  }()};
  World& world = harness.world;
  std::unique_ptr<test::LinkDriver> link;
  test::Entered entered;
};

TEST_F(QuestTest, ANewCharacterIsToldItsFirstQuestAndWhereTheHintStands) {
  const Frame* info = find(entered.frames, toClient::TASK_INFO);
  ASSERT_NE(info, nullptr);
  const auto task = decodeFrame<TaskInfo>(*info);
  EXPECT_EQ(task.taskId, 0);
  EXPECT_EQ(task.step, 0);
  ASSERT_EQ(task.steps.size(), static_cast<size_t>(quest::ENTRANCES_OPEN_STEP)) << "the entrances open when it is done";
  EXPECT_EQ(task.steps[0].npcId, ELDER);
  EXPECT_EQ(task.steps[0].mapId, VILLAGE);
  EXPECT_EQ(task.steps[5].mapId, NEXT_MAP);
  // One count per step: 0 for a talk, 3 for the kills of steps 1 and 5.
  EXPECT_EQ(task.counts, (std::vector<int16_t>{0, 3, 0, 0, 0, 3}));
  ASSERT_NE(find(entered.frames, toClient::TASK_PROGRESS), nullptr);
  // The fields are the count, then the x and y of the hint; 0, 0 stands for no place on this map.
  EXPECT_EQ(decodeFrame<TaskProgress>(*find(entered.frames, toClient::TASK_PROGRESS)), (TaskProgress{0, 0, 0}))
      << "the elder is not on the home map";

  link->receive();
  putOn(VILLAGE);
  const auto there = link->receive();
  const auto* npc = world.worldData().map(VILLAGE)->npc(ELDER);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(find(there, toClient::TASK_PROGRESS), nullptr);
  EXPECT_EQ(decodeFrame<TaskProgress>(*find(there, toClient::TASK_PROGRESS)), (TaskProgress{0, npc->x, npc->y}));
}

TEST_F(QuestTest, TalksAndKillsTakeItToTheEndWhereTheEntrancesOpen) {
  putOn(VILLAGE);
  auto frames = talkTo(ELDER);
  ASSERT_NE(find(frames, toClient::NPC_CHAT), nullptr) << "the elder says its part";
  EXPECT_EQ(find(frames, toClient::NPC_DIALOG), nullptr) << "instead of its menu";
  ASSERT_NE(find(frames, toClient::TASK_NEXT), nullptr);
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{"Nhiệm vụ: Hạ 3 Khủng long con"});
  EXPECT_EQ(play().task, (QuestProgress{0, 1, 0}));

  // The first two kills only raise the count. The third ends the step, and the count starts again
  // from 0 for step 2.
  frames = kill(DINOSAUR);
  ASSERT_NE(find(frames, toClient::MOB_DIE), nullptr);
  EXPECT_EQ(decodeFrame<TaskProgress>(*find(frames, toClient::TASK_PROGRESS)).count, 1);
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{"Khủng long con: 1/3"});
  kill(DINOSAUR);
  frames = kill(DINOSAUR);
  ASSERT_NE(find(frames, toClient::TASK_NEXT), nullptr);
  EXPECT_EQ(play().task, (QuestProgress{0, 2, 0}));

  // The order matters: steps 2, 3 and 4 each wait for one of these NPCs, and a talk with another
  // would not advance the quest.
  for (int npc : {ELDER, HERBALIST, SMITH}) ASSERT_NE(find(talkTo(npc), toClient::TASK_NEXT), nullptr) << "NPC " << npc;
  EXPECT_EQ(play().task.step, 5);
  putOn(NEXT_MAP);
  // Read after the talks and before the bats, so the difference checked below is the reward alone;
  // gold gained from a kill itself would break the sum.
  const int64_t gold = play().gold;
  kill(BAT);
  kill(BAT);
  frames = kill(BAT);
  EXPECT_EQ(play().task, (QuestProgress{0, quest::ENTRANCES_OPEN_STEP, 0}));
  EXPECT_EQ(play().gold, gold + 1000);
  ASSERT_NE(find(frames, toClient::MONEY), nullptr);
  ASSERT_NE(find(frames, toClient::BAG), nullptr);
  const auto lines = infoLines(frames);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Hoàn thành nhiệm vụ Bước chân đầu tiên, nhận 1000 vàng, 3 Bình hồi máu");
  // The 5 potions carried from the start and the 3 of the reward share the first bag slot, which
  // holds 8.
  EXPECT_EQ(play().bag[0], (BagItem{HP_POTION, 5 + 3})) << "the potions join the stack a new character carries";

  // Nothing further: the quest is done.
  putOn(VILLAGE);
  // With no step left for the elder, talking to him opens his ordinary menu again.
  frames = talkTo(ELDER);
  EXPECT_NE(find(frames, toClient::NPC_DIALOG), nullptr);
  EXPECT_EQ(find(frames, toClient::TASK_NEXT), nullptr);
}

TEST_F(QuestTest, WhatTheStepDoesNotAskForChangesNothing) {
  // The village has both the lizard and the dinosaur that kill() looks for; on a map without them
  // it would throw.
  putOn(VILLAGE);
  const struct {
    const char* what;
    std::function<std::vector<Frame>(QuestTest&)> act;
  } cases[] = {
      {"another NPC", [](QuestTest& t) { return t.talkTo(HERBALIST); }},
      {"an NPC that is not here", [](QuestTest& t) { return t.talkTo(60); }},
      {"a monster of another kind", [](QuestTest& t) { return t.kill(LIZARD); }},
  };
  // The cases share one character. That works because none may move the quest, so each begins at
  // step 0 with nothing counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frames = c.act(*this);
    EXPECT_EQ(find(frames, toClient::TASK_NEXT), nullptr);
    EXPECT_EQ(find(frames, toClient::TASK_PROGRESS), nullptr);
    EXPECT_EQ(play().task, (QuestProgress{0, 0, 0}));
  }
  // The kill the step will ask for does not count before its step.
  kill(DINOSAUR);
  // Step 1 asks for this very monster, but the quest still stands at step 0, so the kill is not
  // saved up for later.
  EXPECT_EQ(play().task, (QuestProgress{0, 0, 0}));
}

}  // namespace
}  // namespace kvo::server
