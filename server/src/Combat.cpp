/*
 * Applies blows, healing, death, revival, rewards and drops, and sends the clients the results. A
 * player's hit goes through hitMonster to mobDies and gainPower, or through hitPlayer to
 * killPlayer. stepZone does what depends on time: it brings monsters back, lets those with a
 * target strike and expires ground items. Current HP and KI are kept in the character's play data,
 * while their full values are worked out by statsOf on each use.
 */
#include "Combat.h"

#include <algorithm>
#include <cstdlib>

#include "Bag.h"
#include "Quest.h"
#include "TimedItems.h"
#include "World.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Items.h"

namespace kvo::server::combat {

namespace {

using namespace messages;
namespace sub = toClient::subCommand;

int32_t idOf(const Player& p) { return p.character->id; }

// The monster's one drop: an item of the drop table at its feet, its killer's for a while.
std::vector<MobDrop> dropFrom(World& w, Zone& zone, const Monster& m, int32_t killer) {
  // An empty drop table gives no drop; otherwise each entry is equally likely to be picked, so a
  // template listed twice comes up twice as often.
  const auto& drops = w.content().drops;
  if (drops.templates.empty()) return {};
  const int16_t templateId = drops.templates[static_cast<size_t>(w.random(0, static_cast<int64_t>(drops.templates.size()) - 1))];
  const GroundItem& g = dropFor(w, zone, templateId, m.x, m.y, killer, 20);
  return {MobDrop{g.id, g.templateId, g.x, g.y, g.owner}};
}

// No drop for a killer that owes the anti-bot question an answer.
void mobDies(World& w, Player& killer, Zone& zone, size_t index, const Blow& blow, bool gains) {
  // The dead state and respawn time are what stepZone reads to bring the monster back. gains was
  // settled in hitMonster before the antiBot call, so that call can't change the reward for this
  // kill.
  auto& m = zone.monsters()[index];
  m.hp = 0;
  m.status = Monster::DEAD;
  m.target = Monster::NO_TARGET;
  m.respawnAt = w.now() + w.config().mobRespawnMs;
  MobDie die{static_cast<uint8_t>(index), blow.damage, blow.critical, gains ? dropFrom(w, zone, m, idOf(killer)) : std::vector<MobDrop>{}};
  zone.broadcastAll(toClient::MOB_DIE, encode(die, w.longWidth()));
  w.antiBot().killed(w, killer);
  if (gains) quest::onKill(w, killer, m.templateId);
}

// The reach is a box and not a circle: each axis is checked alone, and a distance equal to the
// limit still counts.
bool near(const Player& p, const Monster& m, int dx, int dy) { return std::abs(p.x - m.x) <= dx && std::abs(p.y - m.y) <= dy; }

// The monster's blow on its target, when it is near enough and the monster is ready.
void mobAttacks(World& w, Zone& zone, size_t index, int64_t now) {
  auto& m = zone.monsters()[index];
  // The target is kept as an id and looked up on each step, so a player who has left the zone is
  // simply not found.
  Player* target = zone.player(m.target);
  // Only the horizontal distance makes a monster forget its target. One that is merely out of
  // reach or not ready keeps it and waits.
  if (!target || target->dead() || std::abs(target->x - m.x) > MOB_FORGET_X) {
    m.target = Monster::NO_TARGET;
    return;
  }
  if (now < m.nextAttack || !near(*target, m, MOB_REACH_X, MOB_REACH_Y)) return;
  m.nextAttack = now + MOB_ATTACK_EVERY_MS;
  // A monster whose scaled damage is 0 never hurts anyone; the minimum of 1 below applies only to
  // those that do have damage. For a base of 25, a roll of 110 gives 27.
  const int64_t base = w.content().mobFight[m.templateId].damage * w.config().mobDamagePercent / 100;
  if (base <= 0) return;
  auto& play = target->character->play;
  const int64_t damage = std::max<int64_t>(1, base * w.random(90, 110) / 100);
  play.hp = std::max<int64_t>(0, play.hp - damage);
  w.changed(*target);
  const auto& id = idOf(*target);
  // The target is sent its own HP and KI; the others in the zone get its id and HP without the KI.
  target->peer->send(toClient::MOB_ATTACK_ME, encode(MobAttack{static_cast<uint8_t>(index), {}, play.hp, play.mp}, w.longWidth(), false));
  zone.broadcast(*target, toClient::MOB_ATTACK_CHAR,
                 encode(MobAttack{static_cast<uint8_t>(index), id, play.hp, {}}, w.longWidth(), true), false);
  if (play.hp == 0) killPlayer(w, *target);
}

void respawn(World& w, Zone& zone, size_t index) {
  auto& m = zone.monsters()[index];
  m.status = Monster::ALIVE;
  m.hp = m.maxHp;
  m.target = Monster::NO_TARGET;
  zone.broadcastAll(toClient::MOB_RESPAWN, encode(MobRespawn{static_cast<uint8_t>(index), 0, 0, m.hp}, w.longWidth()));
}

void stepItems(Zone& zone, int64_t now) {
  // Expired ids are gathered first, because removing an item inside the loop would change the list
  // being walked. A time of 0 means that the ownership or the item has no end.
  std::vector<int16_t> gone;
  for (auto& g : zone.groundItems()) {
    if (g.owner != GroundItemEntry::NOBODY && g.ownedUntil != 0 && now >= g.ownedUntil) g.owner = GroundItemEntry::NOBODY;
    if (g.expiresAt != 0 && now >= g.expiresAt) gone.push_back(g.id);
  }
  for (int16_t id : gone) {
    zone.removeGroundItem(id);
    zone.broadcastAll(toClient::ITEM_REMOVED, encode(GroundItemId{id}));
  }
}

}  // namespace

// Power and potential grow by the same amount, and the level is compared before and after to
// notice a rise, even one of several levels. The caller marks the character as changed, as
// hitMonster does.
void gainPower(World& w, Player& p, int64_t amount) {
  if (amount <= 0) return;
  auto& c = *p.character;
  const int before = statsOf(c).level;
  c.power += amount;
  c.play.potential += amount;
  p.peer->send(toClient::ME_EXP, encode(PowerGain{PowerGain::BOTH, amount}, w.longWidth()));
  if (statsOf(c).level == before) return;
  // A new level fills HP and KI to their new full values.
  const Stats s = statsOf(c);
  c.play.hp = s.hpFull;
  c.play.mp = s.mpFull;
  sendStats(w, p);
  w.info(p, "Bạn đã lên cấp " + std::to_string(s.level));
}

// templateId is used directly as an index into the item list, so it must be a valid one. The x is
// rolled around the given place and kept on the map: 10 with a spread of 20 rolls from -10 to 30,
// and negative results become 0. The returned reference points into the zone's list, so copy what
// is needed before that list changes.
const GroundItem& dropFor(World& w, Zone& zone, int16_t templateId, int16_t x, int16_t y, int32_t owner, int spread) {
  GroundItem g;
  g.id = zone.freeGroundId();
  g.templateId = templateId;
  g.x = static_cast<int16_t>(std::clamp<int64_t>(x + w.random(-spread, spread), 0, zone.map().pxw()));
  g.y = y;
  g.owner = owner;
  const auto& drops = w.content().drops;
  const bool gold = w.content().items[static_cast<size_t>(templateId)].type == formats::TYPE_GOLD;
  g.quantity = gold ? static_cast<int32_t>(w.random(drops.goldMin, drops.goldMax)) : 1;
  g.ownedUntil = w.now() + OWNED_MS;
  g.expiresAt = w.now() + DROP_LIFE_MS;
  zone.groundItems().push_back(g);
  return zone.groundItems().back();
}

// This only reports a quantity; the caller has to change the bag itself.
void sendBagSlot(Player& p, int index, int32_t quantity) {
  messages::BagUpdate update;
  update.action = messages::BagUpdate::QUANTITY;
  update.index = static_cast<int8_t>(index);
  update.quantity = quantity;
  p.peer->send(toClient::BAG, encode(update));
}

void sendMoney(Player& p) {
  const auto& play = p.character->play;
  myWriter out;
  messages::writeLong(out, play.gold);
  out.writeInt(play.gems);
  out.writeInt(0);  // locked gems
  p.peer->send(toClient::MONEY, out.getData().value_or(ByteArray{}));
}

// The bonus is applied to a fresh copy each time, so nothing has to be undone when an effect ends.
// A damage of 200 with a bonus of 30 becomes 260.
Stats statsOf(const CharacterRecord& c) {
  Stats s = statsFor(c.power, c.play.raised);
  s.damage = s.damage * (100 + timed::damageBonus(c.play)) / 100;
  return s;
}

const formats::SkillTemplate* skillTemplateOf(const World& w, const CharacterRecord& c, int templateId) {
  const auto& classes = w.content().classes;
  // The gender picks the class. A negative one turns into a huge unsigned number, so the single
  // bound check covers it as well.
  const auto cls = static_cast<size_t>(c.gender);
  if (cls >= classes.size()) return nullptr;
  for (const auto& t : classes[cls].skills)
    if (t.id == templateId && !t.levels.empty()) return &t;
  return nullptr;
}

// The first level is the one used. front is valid because skillTemplateOf skips templates without
// levels.
const formats::SkillLevel* skillOf(const World& w, const CharacterRecord& c, int templateId) {
  const auto* t = skillTemplateOf(w, c, templateId);
  return t ? &t->levels.front() : nullptr;
}

// Percentages are applied in integers from left to right: damage 100 with a skill of 120 gives
// 120, a roll of 95 makes it 114, and a critical blow 228. The critical roll runs from 1 to 100,
// so 0 percent never succeeds and 100 always does.
Blow blowOf(World& w, const Stats& attacker, const formats::SkillLevel& skill) {
  Blow b;
  b.damage = std::max<int64_t>(1, attacker.damage * skill.damage / 100 * w.random(90, 110) / 100);
  b.critical = w.random(1, 100) <= attacker.criticalPercent;
  if (b.critical) b.damage *= 2;
  return b;
}

// The monster must be alive when this is called, since one with no HP left would go through
// mobDies again.
void hitMonster(World& w, Player& attacker, size_t mobIndex, const Blow& blow) {
  Zone& zone = *attacker.zone;
  auto& m = zone.monsters()[mobIndex];
  // Rewards count only the HP really taken: a blow of 500 on a monster with 80 HP left earns 80,
  // though clients are shown 500.
  const int64_t dealt = std::min(blow.damage, m.hp);
  // This is read before the kill is handled, so one answer decides both the drop and the power
  // gained.
  const bool gains = !w.antiBot().isOpen(attacker);
  m.hp -= dealt;
  if (m.hp <= 0) {
    mobDies(w, attacker, zone, mobIndex, blow, gains);
  } else {
    zone.broadcastAll(toClient::MOB_HIT,
                      encode(MobHit{static_cast<uint8_t>(mobIndex), m.hp, blow.damage, blow.critical, -1}, w.longWidth()));
    // It fights back the last one to hit it, after a moment to turn.
    if (m.target != idOf(attacker)) m.nextAttack = std::max(m.nextAttack, w.now() + MOB_ATTACK_EVERY_MS / 2);
    m.target = idOf(attacker);
  }
  if (gains) gainPower(w, attacker, dealt);
  w.changed(attacker);
}

// The hit and the injury are sent before killPlayer sends the death, so clients see the blow
// first. The attacker gets its own form of the skill message and is left out of the broadcast.
void hitPlayer(World& w, Player& attacker, Player& victim, int skillId, const Blow& blow) {
  Zone& zone = *attacker.zone;
  auto& play = victim.character->play;
  play.hp = std::max<int64_t>(0, play.hp - blow.damage);
  const bool dead = play.hp == 0;
  SkillOnChars painted{idOf(attacker), static_cast<uint8_t>(skillId), {idOf(victim)},
                       CharHitResult{0, blow.damage, dead, blow.critical}};
  attacker.peer->send(toClient::SKILL_ON_CHARS, encode(painted, w.longWidth(), true));
  zone.broadcast(attacker, toClient::SKILL_ON_CHARS, encode(painted, w.longWidth(), false), false);
  zone.broadcastAll(toClient::CHAR_INJURED, encode(CharInjured{idOf(victim), play.hp, blow.damage, blow.critical, -1}, w.longWidth()));
  w.changed(victim);
  if (dead) killPlayer(w, victim);
}

// The blow's damage serves as the amount healed, up to the full HP: 900 of 1000 healed by 300 ends
// at 1000. The skill message carries no hit result; sendHp brings the new value.
void healPlayer(World& w, Player& caster, Player& target, int skillId, const Blow& blow) {
  Zone& zone = *caster.zone;
  auto& play = target.character->play;
  play.hp = std::min(statsOf(*target.character).hpFull, play.hp + blow.damage);
  SkillOnChars painted{idOf(caster), static_cast<uint8_t>(skillId), {idOf(target)}, {}};
  caster.peer->send(toClient::SKILL_ON_CHARS, encode(painted, w.longWidth(), true));
  zone.broadcast(caster, toClient::SKILL_ON_CHARS, encode(painted, w.longWidth(), false), false);
  sendHp(w, target);
  w.changed(target);
}

// HP is set to 0 here too, so a caller need not have done it. Monsters after this player let go at
// once, and those later in the same stepZone pass no longer strike.
void killPlayer(World& w, Player& p) {
  auto& c = *p.character;
  c.play.hp = 0;
  p.peer->send(toClient::ME_DIE, encode(Death{{}, 0, p.x, p.y, c.power}, false));
  if (p.zone) {
    p.zone->broadcast(p, toClient::CHAR_DIE, encode(Death{c.id, 0, p.x, p.y, {}}, true), false);
    for (auto& m : p.zone->monsters())
      if (m.target == c.id) m.target = Monster::NO_TARGET;
  }
  w.log().debug(p.peer->label() + ": " + c.name + " died");
  w.changed(p);
}

void revive(World& w, Player& p, bool inPlace) {
  auto& c = *p.character;
  const Stats s = statsOf(c);
  c.play.hp = s.hpFull;
  c.play.mp = s.mpFull;
  // The next KI step is counted from the revival, so an old due time doesn't add one immediately.
  p.fight.nextRegen = w.now() + REGEN_EVERY_MS;
  p.peer->send(toClient::ME_REVIVE, {});
  // Reviving in place needs the player to be in a zone. Otherwise the player is put in the middle
  // of the home map for its gender, which must exist in the world data.
  if (inPlace) {
    p.zone->broadcast(p, toClient::CHAR_REVIVE, encode(Revival{c.id, p.x, p.y}), false);
    sendHp(w, p);
    sendMp(w, p);
  } else {
    const auto& home = *w.worldData().map(w.worldData().homeMap(c.gender));
    w.placeOnMap(p, home.id, static_cast<int16_t>(home.pxw() / 2), static_cast<int16_t>(home.groundY()), 0);
    sendStats(w, p);
  }
  w.changed(p);
}

// Without a zone the mode is only stored; with one, the player is told along with everyone else.
void setFightingMode(World& w, Player& p, int8_t pkType) {
  p.character->play.pkType = pkType;
  if (p.zone) p.zone->broadcastAll(cmd::SUB_COMMAND, encodeSub(sub::CHAR_PK_TYPE, CharPkType{p.character->id, pkType}));
  w.changed(p);
}

// Others also get the full HP, recalculated now, so that they can show the value in proportion.
// KI, in sendMp, goes to its owner alone.
void sendHp(World& w, Player& p) {
  const auto& c = *p.character;
  p.peer->send(cmd::SUB_COMMAND, encodeSub(sub::OWN_HP, OwnValue{c.play.hp}, w.longWidth()));
  if (p.zone)
    p.zone->broadcast(p, cmd::SUB_COMMAND, encodeSub(sub::CHAR_HP, CharHp{c.id, c.play.hp, statsOf(c).hpFull}, w.longWidth()),
                      false);
}

void sendMp(World& w, Player& p) {
  p.peer->send(cmd::SUB_COMMAND, encodeSub(sub::OWN_MP, OwnValue{p.character->play.mp}, w.longWidth()));
}

void sendBag(World& w, Player& p) {
  BagUpdate bag;
  bag.action = BagUpdate::REPLACE;
  bag.items = bagRecords(p.character->play.bag, w.content());
  p.peer->send(toClient::BAG, encode(bag));
}

void sendStats(World& w, Player& p) { p.peer->send(toClient::OWN_STATS, ownStats(*p.character, w.longWidth())); }

// A monster that comes back has no target, so it can't strike in the same pass. Walking by index
// gives the number that the messages use to name a monster.
void stepZone(World& w, Zone& zone, int64_t now) {
  auto& mobs = zone.monsters();
  for (size_t i = 0; i < mobs.size(); ++i) {
    if (!mobs[i].alive()) {
      if (now >= mobs[i].respawnAt) respawn(w, zone, i);
    } else if (mobs[i].target != Monster::NO_TARGET) {
      mobAttacks(w, zone, i, now);
    }
  }
  stepItems(zone, now);
}

// The next time is counted from now, so a late call gives one step and doesn't make up for missed
// ones. It advances even when KI is full.
void regenerate(World& w, Player& p, int64_t now) {
  if (!p.character || p.dead() || now < p.fight.nextRegen) return;
  p.fight.nextRegen = now + REGEN_EVERY_MS;
  auto& play = p.character->play;
  const int64_t full = statsOf(*p.character).mpFull;
  if (play.mp >= full) return;
  // The minimum of 1 keeps small pools filling: 1 percent of 50 would round down to 0. The sum is
  // capped at the full value.
  play.mp = std::min(full, play.mp + std::max<int64_t>(1, full * REGEN_PERCENT / 100));
  sendMp(w, p);
}

}  // namespace kvo::server::combat
