// The server's fights without sockets, on a manual clock: attacks checked against the world,
// monsters dying with owned drops, fighting back and coming back, deaths and revivals,
// restoratives, beans, shortcuts kept with the character, duels and the fighting mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Combat.h"
#include "server/client/FightFixture.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Items.h"
#include "wire/messages/Play.h"
#include "world/formats/FightRules.h"

namespace kvo::server {
namespace {

using namespace messages;
namespace sub = toClient::subCommand;
using test::decodeFrame;
using test::infoLines;
using test::parseMapEntry;

// Item template ids, matched below against templateId in the bag and on the ground. The shirt
// serves to occupy slots; an empty slot is a default BagItem{} instead.
constexpr int16_t HP_POTION = 8, BEAN = 12, SHIRT = 0;

using test::countOf;
using test::firstOf;

// Adds no members; it gives the suite its name. The table of refused attacks reaches the fixture
// through a CombatTest&, so the helpers it calls have to stay public.
class CombatTest : public test::FightFixture {};

TEST_F(CombatTest, AHitIsDecidedByTheServerAndTheZoneSeesIt) {
  auto a = enter("Người Đánh");
  auto b = enter("Người Xem");
  // Both links have to share a zone, or the watcher's frames would say nothing about what the zone
  // is shown.
  ASSERT_EQ(a.entered.map.zoneID, b.entered.map.zoneID);
  standBeside(a, 0);
  // Drains what entering and moving produced. firstOf() and countOf() below search whole batches,
  // so an older frame left here could be taken for the attack's answer.
  a.link->receive();
  b.link->receive();
  // Copies taken before the blow, since mob() and play() reach into the live world and would show
  // the new values afterwards.
  const int64_t hpBefore = mob(a, 0).hp, mpBefore = play(a).mp, powerBefore = store().character(a.id())->power;
  attackMob(a, 0);
  const auto mine = a.link->receive(), seen = b.link->receive();
  const auto hit = decodeFrame<MobHit>(firstOf(mine, toClient::MOB_HIT), LongWidth::Eight);
  EXPECT_EQ(hit.mob, 0);
  EXPECT_GT(hit.damage, 0);
  // The hp on the wire is what remains after the blow. This also needs the monster to survive: a
  // killing blow is sent as MOB_DIE, and firstOf() would find no MOB_HIT.
  EXPECT_EQ(hit.hp, hpBefore - hit.damage);
  EXPECT_EQ(mob(a, 0).hp, hit.hp);
  EXPECT_EQ(decodeFrame<MobHit>(firstOf(seen, toClient::MOB_HIT), LongWidth::Eight), hit) << "the zone sees the same hit";
  const auto painted = decodeFrame<SkillOnMobs>(firstOf(seen, toClient::SKILL_USE));
  EXPECT_EQ(painted.charId, a.id());
  EXPECT_EQ(painted.mobs, std::vector<uint8_t>{0});
  EXPECT_EQ(countOf(mine, toClient::SKILL_USE), 0u) << "the attacker paints its own skill already";
  EXPECT_EQ(play(a).mp, mpBefore - 5) << "the skill's mana";
  // Power grows by one for each point of damage, so the amount announced to the attacker and the
  // stored power's growth are both checked against the same hit.
  EXPECT_EQ(decodeFrame<PowerGain>(firstOf(mine, toClient::ME_EXP), LongWidth::Eight).amount, hit.damage);
  EXPECT_EQ(store().character(a.id())->power, powerBefore + hit.damage);
}

// Table-driven: each case sets the scene, drains both links, takes a snapshot, makes its attempt
// and then compares world and frames with that snapshot. A new case needs only its row, as long as
// it keeps this split.
TEST_F(CombatTest, RefusedAttacksChangeNothingAndDisturbNoOne) {
  using Step = std::function<void(CombatTest&, Someone&, Someone&)>;
  const Step nothing = [](CombatTest&, Someone&, Someone&) {};
  // What prepare changes belongs to the baseline, because the snapshot comes after it; what
  // attempt changes is judged. So mana or hp is set in prepare: 4 mana is one short of the 5 that
  // a hit costs, and the comparison then expects to find 4 still there.
  const struct Case {
    const char* what;
    Step prepare, attempt;
    const char* info;  // the one line the attacker is told, or nullptr
  } cases[] = {
      {"out of reach", nothing, [](CombatTest& t, Someone& a, Someone&) { t.standBeside(a, 0, 200); t.attackMob(a, 0); }, nullptr},
      {"a monster of another map (no such index here)", nothing,
       [](CombatTest& t, Someone& a, Someone&) { t.standBeside(a, 0); t.attackMob(a, static_cast<int>(t.zoneOf(a).monsters().size())); }, nullptr},
      {"absurd ids", nothing,
       [](CombatTest& t, Someone& a, Someone&) {
         t.standBeside(a, 0);
         t.attackMob(a, 200);
         t.attackChar(a, -5);
         t.attackChar(a, 0x7fffffff);
         // One request naming monsters and a player together, so bad entries in both lists have to
         // be refused within the same message.
         AttackRequest r;
         r.mobs = {{255, false}, {77, false}};
         r.chars = {-1};
         a.link->send(toServer::ATTACK_MOBS_AND_CHARS, encode(r, toServer::ATTACK_MOBS_AND_CHARS));
       },
       nullptr},
      {"without mana", [](CombatTest& t, Someone& a, Someone&) { t.play(a).mp = 4; },
       [](CombatTest& t, Someone& a, Someone&) { t.standBeside(a, 0); t.attackMob(a, 0); }, "Không đủ KI để sử dụng"},
      {"on a dead monster", nothing,
       [](CombatTest& t, Someone& a, Someone&) {
         t.standBeside(a, 0);
         // Set after the snapshot, but only the status and the respawn time change. The hp stays
         // as it was, so the comparison of hp still holds if the attack is refused.
         t.mob(a, 0).status = Monster::DEAD;
         t.mob(a, 0).respawnAt = t.now + 100000;
         t.attackMob(a, 0);
       },
       nullptr},
      {"while dead", [](CombatTest& t, Someone& a, Someone&) { t.play(a).hp = 0; },
       [](CombatTest& t, Someone& a, Someone&) { t.standBeside(a, 0); t.attackMob(a, 0); }, nullptr},
      {"on another player where nobody may", nothing,
       [](CombatTest& t, Someone& a, Someone& b) { t.moveTo(a, 300, 240); t.moveTo(b, 310, 240); t.attackChar(a, b.id()); }, nullptr},
      {"on itself", nothing, [](CombatTest& t, Someone& a, Someone&) { t.attackChar(a, a.id()); }, nullptr},
      {"with a skill of another class, still the one selected", nothing,
       [](CombatTest& t, Someone& a, Someone&) {
         t.standBeside(a, 0, 140);  // within the other class's 150 but not this one's 40
         // The skill number travels as two bytes, here 3. At a distance of 140, accepting this
         // selection would let the next attack land, while the skill selected before reaches only
         // 40. An unhurt monster therefore shows that the selection was refused.
         a.link->send(toServer::SELECT_SKILL, ByteArray{0, 3});
         t.attackMob(a, 0);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The running link number goes into the names, which keeps the characters of one case apart
    // from those of earlier cases in the same world.
    auto a = enter(std::string("Kẻ Thử ") + std::to_string(links));
    auto b = enter(std::string("Kẻ Xem ") + std::to_string(links));
    c.prepare(*this, a, b);
    a.link->receive();
    b.link->receive();
    // A copy of the whole list, not a reference: a reference would follow the live monsters, and
    // the comparison after the attempt would compare them with themselves.
    const auto mobs = zoneOf(a).monsters();
    const auto playA = play(a), playB = play(b);
    c.attempt(*this, a, b);
    const auto mine = a.link->receive(), seen = b.link->receive();
    // Goes through all the monsters rather than just the one aimed at, so damage that lands on the
    // wrong index shows up as well.
    for (size_t i = 0; i < mobs.size(); ++i) EXPECT_EQ(zoneOf(a).monsters()[i].hp, mobs[i].hp) << "monster " << i;
    // Covers the case that aims at this player, whose hp is part of the compared state.
    EXPECT_EQ(play(b), playB);
    EXPECT_EQ(play(a).mp, playA.mp);
    // Moves are let through because several attempts walk a character into place after the links
    // were drained. Other commands here would mean that the refused attack leaked to the zone.
    for (const auto& f : seen) EXPECT_EQ(f.command, toClient::CHAR_MOVE) << "the other player was told " << int{f.command};
    const auto lines = infoLines(mine);
    // Compares the full list of lines, so a second line fails the case just as a missing or
    // different one does.
    if (c.info) EXPECT_EQ(lines, std::vector<std::string>{c.info});
    else EXPECT_TRUE(lines.empty());
    for (const auto& f : mine) EXPECT_TRUE(f.command == toClient::INFO || f.command == toClient::CHAR_MOVE) << int{f.command};
  }
}

TEST_F(CombatTest, TheCoolDownIsTheServersToo) {
  auto a = enter("Người Vội");
  standBeside(a, 0);
  attackMob(a, 0);
  const int64_t afterFirst = mob(a, 0).hp;
  // Moves the clock without a tick, so time passes for the cool-down while the monsters get no
  // turn in between.
  now += 300;  // the skill cools 800 ms
  attackMob(a, 0);
  EXPECT_EQ(mob(a, 0).hp, afterFirst) << "during the cool-down";
  // Counted from the first attack: 300 + 450 = 750, which is 50 ms short of 800 and still
  // accepted. The refused attempt at 300 must not restart the cool-down, or only 450 ms would have
  // passed here.
  now += 450;  // 750 ms: close enough for a request that travelled
  attackMob(a, 0);
  EXPECT_LT(mob(a, 0).hp, afterFirst);
}

TEST_F(CombatTest, AMonsterDiesLeavesItsKillersDropAndComesBack) {
  auto a = enter("Thợ Săn");
  auto b = enter("Kẻ Nhặt");
  standBeside(a, 0);
  // With 1 hp left, a blow of the smallest damage kills, so the test does not depend on how much
  // damage is rolled.
  mob(a, 0).hp = 1;
  b.link->receive();
  attackMob(a, 0);
  const auto seen = b.link->receive();
  const auto die = decodeFrame<MobDie>(firstOf(seen, toClient::MOB_DIE), LongWidth::Eight);
  EXPECT_EQ(countOf(seen, toClient::MOB_HIT), 0u) << "a killing blow is a death, not a hit";
  ASSERT_EQ(die.drops.size(), 1u);
  const auto drop = die.drops[0];
  EXPECT_EQ(drop.owner, a.id());
  // The drop named in the death message must also lie in the zone under the same id, since picking
  // it up goes by that id.
  ASSERT_NE(zoneOf(a).groundItem(drop.groundId), nullptr);
  EXPECT_FALSE(mob(a, 0).alive());

  // Someone else's drop: refused with a line until it is nobody's.
  moveTo(b, drop.x, drop.y);
  b.link->send(toServer::PICK_ITEM, encode(GroundItemId{drop.groundId}));
  // The watcher was moved onto the drop first, so distance cannot be the reason for the refusal;
  // ownership is.
  EXPECT_EQ(infoLines(b.link->receive()), std::vector<std::string>{"Vật phẩm này của người khác"});
  ASSERT_NE(zoneOf(a).groundItem(drop.groundId), nullptr);

  // The killer takes it: into the bag, or the money for gold.
  const auto before = play(a);
  moveTo(a, drop.x + 10, drop.y);
  // The killer has not read anything since its attack. Without this drain the frames of the kill
  // and of the walk would be mixed with the answer to the pick-up.
  a.link->receive();
  a.link->send(toServer::PICK_ITEM, encode(GroundItemId{drop.groundId}));
  const auto mine = a.link->receive();
  EXPECT_EQ(decodeFrame<GroundItemPicked>(firstOf(mine, toClient::ITEM_PICKED_BY_ME)).groundId, drop.groundId);
  EXPECT_EQ(decodeFrame<GroundItemTaken>(firstOf(b.link->receive(), toClient::ITEM_PICKED_BY_CHAR)),
            (GroundItemTaken{drop.groundId, a.id()}));
  EXPECT_EQ(zoneOf(a).groundItem(drop.groundId), nullptr);
  // The drop can be an item or gold, so the whole play state is compared instead of one field.
  EXPECT_NE(play(a), before) << "the bag or the gold changed";

  // Uses the respawn time of a default config, so it holds only while the fixture's world keeps
  // that default.
  advance(ServerConfig{}.mobRespawnMs);
  const auto back = decodeFrame<MobRespawn>(firstOf(b.link->receive(), toClient::MOB_RESPAWN), LongWidth::Eight);
  EXPECT_EQ(back.mob, 0);
  // Back at full hp, although the monster had been cut down to 1 before it died.
  EXPECT_EQ(back.hp, mob(a, 0).maxHp);
  EXPECT_TRUE(mob(a, 0).alive());
}

TEST_F(CombatTest, ADropBecomesAnyonesAndAFullBagRefuses) {
  auto a = enter("Chủ Cũ");
  auto b = enter("Túi Đầy");
  Zone& zone = zoneOf(a);
  const int16_t id = zone.freeGroundId();
  // The last four values are the owner, the quantity, the time at which ownership ends and the
  // time at which the item vanishes. The id has to come from freeGroundId() just before, so that
  // it does not clash with an item already lying there.
  zone.groundItems().push_back(GroundItem{id, HP_POTION, 300, 240, a.id(), 1, now + combat::OWNED_MS, now + combat::DROP_LIFE_MS});
  moveTo(b, 300, 240);
  // Leaves neither an empty slot nor another potion in the bag, so the picked potion has nowhere
  // to go.
  play(b).bag.assign(CharacterPlay::BAG_SLOTS, BagItem{SHIRT, 1});
  // Stops at the very moment ownership ends, which must already count as free. The refusal that
  // follows is then about the bag and not about the owner.
  advance(combat::OWNED_MS);
  b.link->receive();
  b.link->send(toServer::PICK_ITEM, encode(GroundItemId{id}));
  EXPECT_EQ(infoLines(b.link->receive()), std::vector<std::string>{"Hành trang đã đầy"});
  ASSERT_NE(zone.groundItem(id), nullptr) << "the item stays on the ground";

  play(b).bag[5] = {};
  b.link->send(toServer::PICK_ITEM, encode(GroundItemId{id}));
  const auto frames = b.link->receive();
  EXPECT_EQ(countOf(frames, toClient::ITEM_PICKED_BY_ME), 1u);
  const auto bag = decodeFrame<BagUpdate>(firstOf(frames, toClient::BAG));
  // The update lists the whole bag, empty slots included, so an index in it is a slot number.
  // Checking the size first also keeps the access to slot 5 in bounds.
  ASSERT_EQ(bag.items.size(), CharacterPlay::BAG_SLOTS);
  EXPECT_EQ(bag.items[5].templateId, HP_POTION);
  EXPECT_FALSE(bag.items[5].options.empty()) << "a restorative travels with what it restores";

  // What nobody picks goes in time.
  const int16_t late = zone.freeGroundId();
  // Owner -1 with an ownership end of 0 means the item belongs to nobody from the start; it is due
  // to vanish 1000 ms from now, exactly where the clock is moved next.
  zone.groundItems().push_back(GroundItem{late, BEAN, 500, 240, -1, 1, 0, now + 1000});
  a.link->receive();
  advance(1000);
  EXPECT_EQ(decodeFrame<GroundItemId>(firstOf(a.link->receive(), toClient::ITEM_REMOVED)).groundId, late);
}

TEST_F(CombatTest, AMonsterFightsBackKillsAndThePlayerRevives) {
  auto a = enter("Kẻ Liều");
  auto b = enter("Người Thấy");
  standBeside(a, 1);
  // Far more than one blow can take, so the monster lives to strike back. Raising maxHp along with
  // hp keeps the two consistent.
  mob(a, 1).hp = mob(a, 1).maxHp = 100000;
  // Low enough for the first blow to kill, which the single MOB_ATTACK_ME below relies on.
  play(a).hp = 5;
  attackMob(a, 1);
  a.link->receive();
  b.link->receive();
  // Two attack periods leave time for a second blow. That is what gives the count of one below its
  // meaning: the monster had another turn and did not use it on the dead player.
  advance(combat::MOB_ATTACK_EVERY_MS * 2);
  const auto mine = a.link->receive(), seen = b.link->receive();
  // The last argument tells the decoder whether the message carries a character id: false for the
  // form sent to the victim itself, true for the form the rest of the zone gets.
  const auto blow = decodeFrame<MobAttack>(firstOf(mine, toClient::MOB_ATTACK_ME), LongWidth::Eight, false);
  EXPECT_EQ(blow.mob, 1);
  EXPECT_EQ(blow.hp, 0);
  EXPECT_EQ(decodeFrame<MobAttack>(firstOf(seen, toClient::MOB_ATTACK_CHAR), LongWidth::Eight, true).charId, a.id());
  EXPECT_EQ(decodeFrame<Death>(firstOf(mine, toClient::ME_DIE), false).x, playerOf(a).x);
  EXPECT_EQ(decodeFrame<Death>(firstOf(seen, toClient::CHAR_DIE), true).charId, a.id());
  EXPECT_EQ(mob(a, 1).target, Monster::NO_TARGET) << "the monster lets the dead go";
  EXPECT_EQ(countOf(mine, toClient::MOB_ATTACK_ME), 1u) << "nothing hits the dead";

  // In place, for a gem; the zone sees it stand up.
  const int32_t gems = play(a).gems;
  a.link->send(toServer::WAKE_UP, {});
  const auto woke = a.link->receive();
  EXPECT_EQ(countOf(woke, toClient::ME_REVIVE), 1u);
  // The expected value is worked out from the stored character, so the test keeps holding if the
  // formula for full hp changes.
  EXPECT_EQ(decodeFrame<OwnValue>(firstOf(woke, cmd::SUB_COMMAND, sub::OWN_HP), LongWidth::Eight).value, combat::statsOf(*store().character(a.id())).hpFull);
  EXPECT_EQ(decodeFrame<Revival>(firstOf(b.link->receive(), toClient::CHAR_REVIVE)).charId, a.id());
  EXPECT_EQ(play(a).gems, gems - 1);

  // Without a gem only the way home is left.
  combat::killPlayer(world, playerOf(a));
  play(a).gems = 0;
  a.link->receive();
  a.link->send(toServer::WAKE_UP, {});
  // The refusal names its price and leaves the player dead, so the way home can still be tried
  // from the same state.
  EXPECT_EQ(infoLines(a.link->receive()), std::vector<std::string>{"Bạn cần 1 ngọc để hồi sinh tại chỗ"});
  EXPECT_TRUE(playerOf(a).dead());
  a.link->send(toServer::RETURN_TOWN, {});
  const auto home = a.link->receive();
  EXPECT_EQ(countOf(home, toClient::ME_REVIVE), 1u);
  EXPECT_EQ(parseMapEntry(firstOf(home, toClient::MAP_ENTRY)).mapID, world.worldData().homeMap(0));
  EXPECT_GT(play(a).hp, 0);
}

TEST_F(CombatTest, RestorativesAndBeans) {
  auto a = enter("Người Uống");
  const int potionSlot = 0;
  // The rest of the test uses this slot by number, so a changed starting bag should stop it here
  // and not further down.
  ASSERT_EQ(play(a).bag[potionSlot].templateId, HP_POTION) << "the starting bag";
  const int32_t potions = play(a).bag[potionSlot].quantity;
  play(a).hp = 50;
  a.link->receive();
  // An item is named either by slot, with -1 as its template, or by template, with BY_TEMPLATE in
  // the place of the slot, as in the bean request below.
  a.link->send(toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, potionSlot, -1}));
  auto frames = a.link->receive();
  // 50 hp plus half of the full 200 gives 50 + 100 = 150.
  EXPECT_EQ(decodeFrame<OwnValue>(firstOf(frames, cmd::SUB_COMMAND, sub::OWN_HP), LongWidth::Eight).value, 150) << "half of 200";
  // Using one item sends only the slot and its new quantity, not the list of the whole bag.
  EXPECT_EQ(decodeFrame<BagUpdate>(firstOf(frames, toClient::BAG)), (BagUpdate{BagUpdate::QUANTITY, {}, potionSlot, potions - 1}));

  // At full HP and KI nothing is spent.
  play(a).hp = 200;
  a.link->send(toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, UseItem::BY_TEMPLATE, BEAN}));
  frames = a.link->receive();
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{"HP và KI của bạn đã đầy"});
  EXPECT_EQ(countOf(frames, toClient::BAG), 0u);
  a.link->send(toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, 19, -1}));  // an empty slot
  a.link->send(toServer::USE_ITEM, encode(UseItem{0, UseItem::FROM_BAG, 100, -1}));  // no such slot
  EXPECT_TRUE(a.link->receive().empty());

  // Beans only for a bag without restoratives, once a minute.
  a.link->send(toServer::PEAN, {});
  // The potions left over from above are enough for the refusal; the bag holds restoratives,
  // though not necessarily beans.
  EXPECT_EQ(infoLines(a.link->receive()), std::vector<std::string>{"Bạn vẫn còn đậu trong hành trang"});
  play(a).bag.assign(CharacterPlay::BAG_SLOTS, BagItem{});
  a.link->send(toServer::PEAN, {});
  frames = a.link->receive();
  EXPECT_EQ(decodeFrame<BagUpdate>(firstOf(frames, toClient::BAG)).items[0].templateId, BEAN);
  EXPECT_EQ(play(a).bag[0], (BagItem{BEAN, 5}));
  // With the bag empty again, the first ground for refusal is gone, and the clock has not moved
  // since the beans were given. Only the waiting time can refuse now.
  play(a).bag[0] = {};
  a.link->send(toServer::PEAN, {});
  EXPECT_EQ(infoLines(a.link->receive()), std::vector<std::string>{"Cây đậu chưa ra hạt, hãy quay lại sau"});
}

TEST_F(CombatTest, ShortcutsAndTheSelectedSkillStayWithTheCharacter) {
  auto a = enter("Người Nhớ");
  const auto named = [](const std::vector<Frame>& frames) {
    std::vector<NamedSkillKeys> out;
    for (const auto& f : frames)
      if (f.command == cmd::SUB_COMMAND && f.payload.at(0) == sub::SKILL_KEYS_BY_NAME) out.push_back(decodeFrame<NamedSkillKeys>(f));
    return out;
  };
  // A new character's three skills sit on the keys 7, 9 and 0; the first one is selected.
  const auto first = decodeFrame<SkillKeys>(firstOf(a.entered.frames, toClient::SKILL_KEYS), SkillKeys::FROM_SERVER);
  // The position is the key and the value is the skill's index, with -1 for a free key. Positions
  // 6, 8 and 9 stand for the keys 7, 9 and 0 and hold the skills 0, 1 and 2.
  EXPECT_EQ(first.keys, (std::vector<int8_t>{-1, -1, -1, -1, -1, -1, 0, -1, 1, 2}));
  EXPECT_EQ(named(a.entered.frames), std::vector<NamedSkillKeys>{(NamedSkillKeys{"CSkill", {0}})});

  SkillKeys sent;
  // Eleven entries where the server keeps ten. The 9 at position 9 comes back as -1 and the
  // eleventh entry, 2, is dropped, while 1 and 0 at the front survive.
  sent.keys = {1, 0, -1, -1, -1, -1, -1, -1, -1, 9, 2};  // 9: not this class's
  a.link->send(toServer::SKILL_KEYS, encode(sent, SkillKeys::FROM_CLIENT));
  a.link->send(toServer::SELECT_SKILL, ByteArray{0, 1});
  const std::string guest = a.entered.guest;
  const int32_t id = a.id();
  // Destroys the first link before the second one enters, so what comes back has to be kept with
  // the character and not with the connection.
  a.link.reset();  // gone

  auto again = harness.driver(++links);
  again->exchangeKeys();
  const auto back = again->enterAgain(guest, id);
  const auto keys = decodeFrame<SkillKeys>(firstOf(back.frames, toClient::SKILL_KEYS), SkillKeys::FROM_SERVER);
  EXPECT_EQ(keys.keys, (std::vector<int8_t>{1, 0, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(named(back.frames), std::vector<NamedSkillKeys>{(NamedSkillKeys{"CSkill", {1}})});
}

TEST_F(CombatTest, ADuelOfferedAcceptedAndFought) {
  auto a = enter("Người Thách");
  auto b = enter("Người Nhận");
  const int ordinary = 1;
  ASSERT_EQ(world.worldData().mapKind(ordinary), formats::MapKind::Ordinary);
  putOnMap(a, ordinary, 300);
  putOnMap(b, ordinary, 320);
  a.link->receive();
  b.link->receive();
  attackChar(a, b.id());
  // The same attack as the one after the duel is accepted, which makes the accepted duel the
  // difference between the two.
  EXPECT_EQ(countOf(b.link->receive(), toClient::CHAR_INJURED), 0u) << "two peaceful players";

  myWriter ask;
  ask.writeByte(toServer::subCommand::PLAYER_MENU);
  ask.writeInt(b.id());
  a.link->send(cmd::SUB_COMMAND, *ask.getData());
  const auto menu = decodeFrame<PlayerMenu>(firstOf(a.link->receive(), cmd::SUB_COMMAND, sub::PLAYER_MENU));
  ASSERT_EQ(menu.entries.size(), 3u);
  EXPECT_EQ(menu.entries[2].caption, "Thách đấu");
  // The action's value is taken from the menu just received, as a client would do, so the test
  // does not depend on how the server numbers its entries.
  a.link->send(cmd::SUB_COMMAND, encodeSub(toServer::subCommand::PLAYER_MENU_ACTION, PlayerMenuAction{b.id(), menu.entries[2].value}));
  const auto offer = decodeFrame<ValueMenu>(firstOf(b.link->receive(), toClient::MENU_NO_CLOSE));
  EXPECT_EQ(offer.text, "Người Thách muốn thách đấu với bạn");
  myWriter accept;
  // The answer is the value of the first entry, which accepts; at() throws if the offer came
  // without entries.
  accept.writeShort(offer.entries.at(0).value);
  b.link->send(toServer::MENU_ID, *accept.getData());
  const auto modes = a.link->receive();
  EXPECT_EQ(countOf(modes, cmd::SUB_COMMAND, sub::CHAR_PK_TYPE), 2u);
  b.link->receive();

  play(b).hp = 1;
  // The clock has not moved since the refused attack, so this one lands only if a refused attack
  // starts no cool-down.
  attackChar(a, b.id());
  const auto mine = a.link->receive(), hers = b.link->receive();
  const auto painted = decodeFrame<SkillOnChars>(firstOf(mine, toClient::SKILL_ON_CHARS), LongWidth::Eight, true);
  // The hit is optional in this message, so its presence has to be certain before the next line
  // reads through it.
  ASSERT_TRUE(painted.hit);
  EXPECT_TRUE(painted.hit->dead);
  EXPECT_EQ(decodeFrame<CharInjured>(firstOf(hers, toClient::CHAR_INJURED), LongWidth::Eight).hp, 0);
  EXPECT_EQ(countOf(hers, toClient::ME_DIE), 1u);
  EXPECT_EQ(decodeFrame<Death>(firstOf(mine, toClient::CHAR_DIE), true).charId, b.id());
}

TEST_F(CombatTest, AnNpcSetsTheFightingModeThroughAServerMenu) {
  auto a = enter("Người Hỏi");
  const int npcMap = 24;
  // Null when the map has no NPC, so that a change in the map data fails the check below instead
  // of reading the front of an empty list.
  const auto* npc = world.worldData().map(npcMap)->npcs.empty() ? nullptr : &world.worldData().map(npcMap)->npcs.front();
  ASSERT_NE(npc, nullptr);
  putOnMap(a, npcMap, npc->x);
  a.link->receive();
  myWriter open;
  open.writeShort(static_cast<int16_t>(npc->templateId));
  a.link->send(toServer::OPEN_MENU, *open.getData());
  const auto dialog = decodeFrame<NpcDialog>(firstOf(a.link->receive(), toClient::NPC_DIALOG));
  ASSERT_GE(dialog.options.size(), 2u);
  EXPECT_EQ(dialog.options.back(), "Từ chối");
  // The fighting mode is the last entry but one, before the refusal: with three options, 3 - 2 =
  // 1. The check for at least two options keeps this subtraction from wrapping around.
  const auto fightOption = static_cast<int8_t>(dialog.options.size() - 2);
  EXPECT_EQ(dialog.options[static_cast<size_t>(fightOption)], "Chế độ chiến đấu");
  a.link->send(toServer::CONFIRM_MENU, encode(MenuChoice{static_cast<int16_t>(npc->templateId), fightOption}));
  const auto menu = decodeFrame<ServerMenu>(firstOf(a.link->receive(), toClient::SERVER_MENU));
  EXPECT_EQ(menu.captions.front(), "Bật chế độ tự do");
  a.link->send(toServer::MENU, encode(MenuRequest{static_cast<int8_t>(npc->templateId), 0, 0}));
  const auto frames = a.link->receive();
  EXPECT_EQ(decodeFrame<CharPkType>(firstOf(frames, cmd::SUB_COMMAND, sub::CHAR_PK_TYPE)), (CharPkType{a.id(), formats::PK_TUDO}));
  EXPECT_EQ(play(a).pkType, formats::PK_TUDO);
  // The menu is answered once.
  a.link->send(toServer::MENU, encode(MenuRequest{static_cast<int8_t>(npc->templateId), 0, 1}));
  // The second request picks another entry, so a menu that was still open would have answered or
  // changed the mode.
  EXPECT_TRUE(a.link->receive().empty());
  EXPECT_EQ(play(a).pkType, formats::PK_TUDO);
}

}  // namespace
}  // namespace kvo::server
