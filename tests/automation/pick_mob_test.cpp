// Mob picking over a game it only reads and asks: potions, the pick-up cycle and its pauses,
// the pick-up decision, the monster and player choice, the skill's reach, and the attack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/PickMobController.h"

namespace kvo {
namespace {

// Stands in for the game around one controller. Queries answer from the public fields, which a
// test fills directly or through item(), mob() and skill(), while requests only add a line to log.
// The exceptions are selectSkill and focus, which write to self and leave no line. A request
// therefore has no effect of its own: after a "pick" the item still lies there and after a
// "moveTo" the character still stands where it was, so a test plays the game's answer itself
// before the next frame.
class FakeHunt : public HuntGame {
 public:
  // Health and ki start full, so no potion is due until a test lowers one. The id 7 and the place
  // (100, 200) are what the owners and distances in the tests are measured against.
  FakeHunt() {
    self.charID = 7;
    self.cx = 100;
    self.cy = 200;
    self.cHP = self.cHPFull = 1000;
    self.cMP = self.cMPFull = 500;
    templates.resize(3);
    templates[1].hp = 100;
    templates[2].hp = 5000;
  }
  Char& me() override { return self; }
  const std::vector<std::shared_ptr<ItemMap>>& items() const override { return ground; }
  const std::vector<std::shared_ptr<Mob>>& mobs() const override { return monsters; }
  const std::vector<std::shared_ptr<Char>>& chars() const override { return players; }
  const MobTemplate* mobTemplate(const Mob& m) const override {
    // The sign is tested before the cast, since a negative id turned into size_t would become a
    // huge index. With the three templates above, ids 0 to 2 give a template and others give null.
    return m.templateId >= 0 && static_cast<size_t>(m.templateId) < templates.size() ? &templates[static_cast<size_t>(m.templateId)] : nullptr;
  }
  int64_t now() const override { return clock; }
  int gameTick() const override { return 1; }
  bool hasTimedEffect(int16_t icon) const override { return icon == PickMobController::ICON_TDLT && tdlt; }
  int32_t hpPotion() const override { return potions; }
  bool canAttack(const Char& other) const override { return other.cTypePk == 5; }
  std::vector<std::shared_ptr<Skill>> firstSlots() const override { return keys; }
  std::vector<std::shared_ptr<Skill>> otherSlots() const override { return {}; }
  std::shared_ptr<Skill> skillOf(int8_t) const override { return nullptr; }
  bool skillInfoShown() const override { return false; }
  void useHp() override { log.push_back("hp"); }
  void pickItem(int32_t id) override { log.push_back("pick " + std::to_string(id)); }
  void charMove() override { log.push_back("charMove"); }
  void moveTo(int x, int y) override { log.push_back("moveTo " + std::to_string(x) + "," + std::to_string(y)); }
  void movePoint(int x, int y) override { log.push_back("walk " + std::to_string(x) + "," + std::to_string(y)); }
  void attackMob(const std::shared_ptr<Mob>& m) override { log.push_back("attack " + std::to_string(m->mobId)); }
  void doubleTap(const std::shared_ptr<Mob>& m) override { log.push_back("tap mob " + std::to_string(m->mobId)); }
  void doubleTap(const std::shared_ptr<Char>& c) override { log.push_back("tap char " + std::to_string(c->charID)); }
  void selectSkill(const std::shared_ptr<Skill>& s) override { self.myskill = s; }
  void focus(const std::shared_ptr<Mob>& m) override { self.mobFocus = m; }
  // The floor is flat: y 240 is surface at every x, and no other height is.
  bool isSurface(int, int py) const override { return py == 240; }
  int mapHeight() const override { return 480; }

  // The item lies at the character's own height, so its distance is the difference in x alone. The
  // pointer returned is the one on the ground, which lets a test change the item later.
  std::shared_ptr<ItemMap> item(int id, int templateId, int x, int owner = -1, int8_t type = 12) {
    auto t = std::make_shared<ItemTemplate>();
    t->id = static_cast<int16_t>(templateId);
    t->type = type;
    auto i = std::make_shared<ItemMap>();
    i->itemMapID = id;
    i->template_ = t;
    i->x = x;
    i->y = self.cy;
    i->playerId = owner;
    ground.push_back(i);
    return i;
  }
  // Placed alive with 50 health; templateId is the kind that TypeMobsTanSat lists.
  std::shared_ptr<Mob> mob(int id, int templateId, int x, int y = 200) {
    auto m = std::make_shared<Mob>();
    m->mobId = id;
    m->templateId = templateId;
    m->xFirst = m->x = x;
    m->yFirst = m->y = y;
    m->hp = 50;
    monsters.push_back(m);
    return m;
  }
  // Each call adds one more skill to the first slots. The last use lies at -100000 and the clock
  // starts at 1000000, so 1100000 ms have passed against a cooldown of 500 and the first use is
  // not held back.
  std::shared_ptr<Skill> skill(int8_t templateId, int dx, int32_t type = 1) {
    auto t = std::make_shared<SkillTemplate>();
    t->id = templateId;
    t->type = type;
    auto s = std::make_shared<Skill>();
    s->template_ = t;
    s->dx = dx;
    s->coolDown = 500;
    s->lastTimeUseThisSkill = -100000;
    keys.push_back(s);
    return s;
  }
  // One frame after `ms` more of the game clock; what it asked for.
  std::vector<std::string> frame(PickMobController& c, int64_t ms) {
    // The log is emptied before the update, so the result holds this frame's requests alone. A
    // frame of 0 ms runs at the same time as the one before.
    clock += ms;
    log.clear();
    c.Update();
    return log;
  }

  Char self;
  std::vector<std::shared_ptr<ItemMap>> ground;
  std::vector<std::shared_ptr<Mob>> monsters;
  std::vector<std::shared_ptr<Char>> players;
  std::vector<MobTemplate> templates;
  std::vector<std::shared_ptr<Skill>> keys;
  std::vector<std::string> log;
  int64_t clock = 1'000'000;
  bool tdlt = false;
  int32_t potions = 0;
};

using Log = std::vector<std::string>;

// In ms from the start: the snapshot is taken at 0, item 1 tried at 20, nothing done at 519, item
// 2 tried at 520, the snapshot ended at 1020, a new one taken at 1120 and item 2 tried again at
// 1140. Taking a snapshot uses up a frame of its own, which is why the first frame asks for
// nothing.
TEST(PickMob, TwoItemsAreTriedHalfASecondApartThenANewSnapshot) {
  FakeHunt game;
  HuntSettings settings;
  PickMobController c(settings, game);
  game.item(1, 8, 110);
  game.item(2, 8, 120);
  EXPECT_EQ(game.frame(c, 0), Log{}) << "the snapshot's turn";
  EXPECT_EQ(game.frame(c, 20), Log{"pick 1"});
  EXPECT_EQ(game.frame(c, 499), Log{}) << "within the pause";
  EXPECT_EQ(game.frame(c, 1), Log{"pick 2"});
  // The fake leaves a picked item on the ground, so the test removes item 1 in place of the
  // server. Item 2 stays and must turn up in the next snapshot.
  game.ground.erase(game.ground.begin());  // picked up
  EXPECT_EQ(game.frame(c, 500), Log{}) << "the end of the snapshot";
  EXPECT_TRUE(c.IsWaiting());
  EXPECT_EQ(game.frame(c, 100), Log{}) << "a new snapshot";
  EXPECT_EQ(game.frame(c, 20), Log{"pick 2"});
  // After the erase, index 0 is item 2. It was tried once in each snapshot, and the count lives on
  // the item, so it carries over from one snapshot to the next.
  EXPECT_EQ(game.ground[0]->countAutoPick, 2);
}

// Owner -1 is nobody and 7 is the character itself. The last two rows fix the normal range: 99 is
// inside, 100 is already outside. At 150 each of three switches lets the item through, and the
// result tells which one did.
TEST(PickMob, WhatIsPickedUp) {
  struct Case {
    const char* what;
    int templateId, dx, owner;
    bool all, tanSat, tdlt, far;
    TpyePickItem expected;
  } cases[] = {
      {"near, nobody's", 8, 50, -1, true, false, false, false, TpyePickItem::PickItemNormal},
      {"own drop", 8, 50, 7, false, false, false, false, TpyePickItem::PickItemNormal},
      {"another player's, all on", 8, 50, 9, true, false, false, false, TpyePickItem::PickItemNormal},
      {"another player's, all off", 8, 50, 9, false, false, false, false, TpyePickItem::CanNotPickItem},
      {"a blocked template", 353, 50, -1, true, false, false, false, TpyePickItem::CanNotPickItem},
      {"150 away, no massacre", 8, 150, -1, true, false, false, false, TpyePickItem::CanNotPickItem},
      {"150 away, massacre", 8, 150, -1, true, true, false, false, TpyePickItem::PickItemTanSat},
      {"150 away, the effect", 8, 150, -1, true, false, true, false, TpyePickItem::PickItemTDLT},
      {"150 away, far picking", 8, 150, -1, true, false, false, true, TpyePickItem::PickItemNormal},
      {"99 away", 8, 99, -1, true, false, false, false, TpyePickItem::PickItemNormal},
      {"100 away", 8, 100, -1, true, false, false, false, TpyePickItem::CanNotPickItem},
  };
  for (const auto& k : cases) {
    FakeHunt game;
    HuntSettings settings;
    settings.IsPickItemsAll = k.all;
    settings.tanSat = k.tanSat;
    settings.IsPickItemsDis = k.far;
    game.tdlt = k.tdlt;
    PickMobController c(settings, game);
    // The table gives distances, so dx 50 puts the item at x 150.
    const auto item = game.item(1, k.templateId, game.self.cx + k.dx, k.owner);
    EXPECT_EQ(c.GetTypePickItem(*item), k.expected) << k.what;
  }
}

// The limit is inclusive: a count of 20 still passes and 21 is the first one refused.
TEST(PickMob, AnItemIsTriedWhileItsCountIsAtMostTheLimit) {
  FakeHunt game;
  HuntSettings settings;
  PickMobController c(settings, game);
  const auto item = game.item(1, 8, 110);
  item->countAutoPick = 20;
  EXPECT_EQ(c.GetTypePickItem(*item), TpyePickItem::PickItemNormal);
  item->countAutoPick = 21;
  EXPECT_EQ(c.GetTypePickItem(*item), TpyePickItem::CanNotPickItem);
}

// Picking is switched off so that only potion requests can reach the log. The fake neither refills
// the ki nor uses up a potion, so the request comes back on each frame, 10 ms apart and without a
// pause, until the test sets the potions to 0.
TEST(PickMob, PotionsAtZeroThresholdsWhenTheKiIsGone) {
  FakeHunt game;
  HuntSettings settings;
  settings.IsAutoPickItems = false;
  PickMobController c(settings, game);
  game.potions = 1;
  EXPECT_EQ(game.frame(c, 10), Log{}) << "nothing short";
  game.self.cMP = 0;
  EXPECT_EQ(game.frame(c, 10), Log{"hp"});
  EXPECT_EQ(game.frame(c, 10), Log{"hp"}) << "every turn";
  game.potions = 0;
  EXPECT_EQ(game.frame(c, 10), Log{});
}

// From x 100, a at 160 and b at 40 are both 60 away, and the third monster, of kind 2, is only 10
// away. It wins while the list is empty and drops out once the list holds just kind 1.
TEST(PickMob, TheListedKindNearestToTheCharacterIsTheTarget) {
  FakeHunt game;
  HuntSettings settings;
  PickMobController c(settings, game);
  const auto a = game.mob(1, 1, 160);
  const auto b = game.mob(2, 1, 40);   // as near as a, later in the list
  const auto other = game.mob(3, 2, 110);
  EXPECT_EQ(c.GetMobTanSat(), other) << "with no list, every kind";
  settings.TypeMobsTanSat = {1};
  EXPECT_EQ(c.GetMobTanSat(), a) << "the first of two equally near";
  // The two deaths differ: a has no health left, while b keeps its 50 and is dead by status alone.
  // Either is enough to be passed over.
  a->hp = 0;
  EXPECT_EQ(c.GetMobTanSat(), b);
  b->status = Mob::MA_DEADFLY;
  EXPECT_EQ(c.GetMobTanSat(), nullptr) << "no living monster of the list";
  other->levelBoss = 1;
  // The list has to be emptied first, or the remaining monster would be left out for its kind and
  // the check on super monsters would prove nothing.
  settings.TypeMobsTanSat.clear();
  settings.neSieuQuai = true;
  EXPECT_EQ(c.GetMobTanSat(), nullptr) << "a super monster is avoided";
  game.tdlt = true;
  EXPECT_EQ(c.GetMobTanSat(), other) << "unless the effect is on";
}

// With dx 40 the range less fifteen is 25, which the floor raises to 48; 63 gives exactly 48 and
// 64 is the first value above it, with 49.
TEST(PickMob, ReachIsTheRangeLessFifteenAndAtLeast48) {
  FakeHunt game;
  for (const auto& [dx, reach] : std::vector<std::pair<int, int>>{{40, 48}, {63, 48}, {64, 49}, {100, 85}})
    EXPECT_EQ(PickMobController::reachOf(*game.skill(0, dx)), reach) << dx;
}

// A skill with dx 40 reaches 48. Monster 6 stands 200 away and is jumped to, though monster 5 is
// only 30 away, because kind 2 is not on the list.
TEST(PickMob, AMassacreAttacksInReachAndJumpsToTheRest) {
  FakeHunt game;
  HuntSettings settings;
  settings.tanSat = true;
  settings.TypeMobsTanSat = {1};
  PickMobController c(settings, game);
  game.skill(0, 40);
  game.mob(5, 2, 130);  // not listed
  const auto m = game.mob(6, 1, 300);
  EXPECT_EQ(game.frame(c, 0), Log{"moveTo 300,200"}) << "out of reach, jumped to";
  // The jump was only logged, so the test moves the character itself, to 10 from the monster. The
  // frames that follow the attack come 50, 100 and 600 ms after it; only the last is past the
  // skill's cooldown of 500.
  game.self.cx = 290;
  EXPECT_EQ(game.frame(c, 10), Log{"attack 6"});
  EXPECT_EQ(game.self.mobFocus.lock(), m);
  EXPECT_EQ(game.frame(c, 50), Log{}) << "the pause after an attack";
  EXPECT_EQ(game.frame(c, 50), Log{}) << "the skill is cooling down";
  EXPECT_EQ(game.frame(c, 500), Log{"attack 6"});
  settings.telePem = false;
  game.self.cx = 100;
  EXPECT_EQ(game.frame(c, 600), Log{"walk 300,200"}) << "walking: over the terrain's surface at its height";
}

// All three players stand on one spot, so distance cannot decide. Player 13 is last in the list
// but has cTypePk 0, which canAttack refuses, leaving 12 as the last one allowed.
TEST(PickMob, APlayerMassacreTakesTheLastAttackablePlayer) {
  FakeHunt game;
  HuntSettings settings;
  settings.tsPlayer = true;
  PickMobController c(settings, game);
  game.skill(0, 40);
  for (int id : {11, 12, 13}) {
    auto p = std::make_shared<Char>();
    p->charID = id;
    p->cx = 120;
    p->cy = 200;
    p->cTypePk = id == 13 ? 0 : 5;
    game.players.push_back(p);
  }
  // The player is 20 away, within the reach of 48, yet the first frame still jumps to him; the tap
  // comes a frame later.
  EXPECT_EQ(game.frame(c, 0), Log{"moveTo 120,200"});
  EXPECT_EQ(game.self.charFocus.lock()->charID, 12);
  EXPECT_EQ(game.frame(c, 10), Log{"tap char 12"});
}

// The empty ki with potions left would bring an "hp" from a living character, so an empty log
// shows that death is checked before the potions too.
TEST(PickMob, NothingWhileDead) {
  FakeHunt game;
  HuntSettings settings;
  settings.tanSat = true;
  PickMobController c(settings, game);
  game.item(1, 8, 110);
  game.mob(1, 1, 110);
  game.potions = 5;
  game.self.cMP = 0;
  game.self.statusMe = PickMobController::STATUS_DEAD;
  EXPECT_EQ(game.frame(c, 10), Log{});
  // Standing again, so that zero health alone has to stop the controller.
  game.self.statusMe = Char::A_STAND;
  game.self.cHP = 0;
  EXPECT_EQ(game.frame(c, 10), Log{});
}

}  // namespace
}  // namespace kvo
