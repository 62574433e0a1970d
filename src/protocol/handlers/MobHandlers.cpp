// Monsters: hits, attacks, deaths with their drops, respawns and server-set states. Every
// message names the monster by its index in the map's list; an index outside the list, or a
// monster whose state does not allow the message, ends it without effect.
#include <cstdlib>

#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"

namespace kvo::handlers {

namespace {

constexpr int32_t EFF_APPEAR = 60, EFF_ICE_END = 77;
constexpr int32_t DROP_FOCUS_RANGE = 23;
constexpr int32_t SUPER_EFFECTS = 4;
const char* const MISS_TEXT = "Hụt";

std::shared_ptr<Mob> mobAt(HandlerContext& c, Message& msg) {
  return mapState(c).findMobInMap(static_cast<uint8_t>(in(msg).readUnsignedByte()));
}

void pickSuperEffect(HandlerContext& c, Mob& m) {
  m.superEffect = m.levelBoss > 0 ? static_cast<int32_t>(world(c).random() % SUPER_EFFECTS) : -1;
}

// A drop flies from the monster to (x, y); one starting next to the own character drops
// its character focus, so the player is not left aiming at someone behind the loot.
void dropFromMob(HandlerContext& c, const Mob& m, int16_t groundId, int16_t templateId, int16_t x,
                 int16_t y, int32_t owner) {
  auto item = std::make_shared<ItemMap>(groundId, world(c).itemTemplates.get(templateId), m.x, m.y,
                                        x, y);
  item->playerId = owner;
  mapState(c).addItemMap(item);
  auto mine = me(c);
  if (std::abs(m.x - mine->cx) <= DROP_FOCUS_RANGE && std::abs(m.y - mine->cy) <= DROP_FOCUS_RANGE)
    mine->charFocus.reset();
}

void floatDamage(HandlerContext& c, const Mob& m, int64_t damage, bool critical) {
  if (damage == 0) {
    mapState(c).floatText(MISS_TEXT, WorldEvent::MISS, m.x, m.y - m.h);
    return;
  }
  int32_t color = critical ? WorldEvent::CRITICAL : WorldEvent::ORANGE;
  mapState(c).floatText(signedAmount("-", damage), color, m.x, m.y - m.h);
  mapState(c).playSound(WorldEvent::SOUND_HIT);
}

}  // namespace

// -9: a monster is hit.
void mobHit(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  const int64_t hp = msg.readLong();
  if (!acceptedHp(hp, "mobHit")) return;
  m->hp = hp;
  int64_t damage = msg.readLong();
  if (damage == 1) return;
  bool critical = in(msg).readBool();
  int8_t effect = in(msg).readByte();
  m->damHP = damage;
  MapState& ms = mapState(c);
  if (damage >= 2) ms.animation(WorldEvent::ANIM_HURT, -1, m->x, m->y);
  if (effect != -1) ms.serverEffectAt(effect, m->x, m->y);
  floatDamage(c, *m, damage, critical);
}

// 45: an attack on a monster missed.
void mobMiss(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  m->hp = in(msg).readInt();
  mapState(c).floatText(MISS_TEXT, WorldEvent::MISS, m->x, m->y - m->h);
}

namespace {

// The monster attacks `ch`, which now has `hp`.
void mobAttacks(HandlerContext& c, Mob& m, const std::shared_ptr<Char>& ch, int64_t hp) {
  m.dame = ch->cHP - hp;
  ch->cHPNew = hp;
  if (m.isBusyAttackSomeOne) {
    ch->cHP = hp;  // the hit lands at once
    mapState(c).animation(WorldEvent::ANIM_HIT, ch->charID, ch->cx, ch->cy);
    return;
  }
  m.cFocus = ch;
  m.status = Mob::MA_ATTACK;
  m.isBusyAttackSomeOne = true;
}

void readOptionalMp(Message& msg, Char& ch) {
  if (in(msg).available() > 0) ch.cMP = msg.readLong();
}

}  // namespace

// -10: a monster attacks another character.
void mobAttackChar(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  auto ch = mapState(c).findCharInMap(in(msg).readInt());
  int64_t hp = msg.readLong();
  if (!ch || !acceptedHp(hp, "mobAttackChar")) return;
  readOptionalMp(msg, *ch);
  mobAttacks(c, *m, ch, hp);
}

// -11: a monster attacks the own character.
void mobAttackMe(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  int64_t hp = msg.readLong();
  if (!acceptedHp(hp, "mobAttackMe")) return;
  auto mine = me(c);
  mine->isDie = false;
  world(c).isLockKey = false;
  readOptionalMp(msg, *mine);
  mobAttacks(c, *m, mine, hp);
}

namespace {

void startDie(HandlerContext& c, const std::shared_ptr<Mob>& m) {
  m->status = Mob::MA_DEADFLY;
  m->isDie = true;
  m->hp = 0;
  ++m->countDie;
  m->lastDie = mSystem::currentTimeMillis();
  m->cFocus.reset();
  m->isBusyAttackSomeOne = false;
  mapState(c).vMobAttack.removeElement(m);
}

}  // namespace

// -12: a monster dies, with its drops.
void mobDie(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m || m->status == Mob::MA_INHELL) return;
  int64_t damage = msg.readLong();
  bool critical = in(msg).readBool();
  myReader& r = in(msg);
  int n = r.readByte();
  startDie(c, m);
  floatDamage(c, *m, damage, critical);
  for (int i = 0; i < n; ++i) {
    int16_t groundId = r.readShort();
    int16_t templateId = r.readShort();
    int16_t x = r.readShort();
    int16_t y = r.readShort();
    int32_t owner = r.readInt();
    dropFromMob(c, *m, groundId, templateId, x, y, owner);
  }
}

// -13: a dead monster respawns at its first position.
void mobRespawn(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m || m->status >= Mob::MA_STANDWAIT) return;
  const int8_t sys = in(msg).readByte();
  const int8_t levelBoss = in(msg).readByte();
  const int64_t hp = msg.readLong();
  if (!acceptedHp(hp, "mobRespawn")) return;
  m->sys = sys;
  m->levelBoss = levelBoss;
  m->hp = hp;
  pickSuperEffect(c, *m);
  m->status = Mob::MA_WALK;
  m->isDie = false;
  m->x = m->xFirst;
  m->y = m->yFirst;
  mapState(c).serverEffectAt(EFF_APPEAR, m->x, m->y);
}

// 74: a monster leaves a drop with an effect.
void mobDropEffect(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m || m->status == Mob::MA_INHELL) return;
  myReader& r = in(msg);
  int16_t groundId = r.readShort();
  int16_t templateId = r.readShort();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  m->status = Mob::MA_INHELL;
  mapState(c).serverEffectAt(EFF_APPEAR, m->x, m->y);
  dropFromMob(c, *m, groundId, templateId, x, y, -1);
}

namespace {

// 81, 82, 85, 86, 87: a state flag of a monster.
void mobFlag(HandlerContext& c, Message& msg, bool Mob::*Flag) {
  auto m = mobAt(c, msg);
  if (!m) return;
  bool on = in(msg).readBool();
  bool was = (*m).*Flag;
  (*m).*Flag = on;
  if (Flag == &Mob::isIce && was && !on) mapState(c).serverEffectAt(EFF_ICE_END, m->x, m->y);
}

}  // namespace

void mobDisable(HandlerContext& c, Message& msg) { mobFlag(c, msg, &Mob::isDisable); }
void mobDontMove(HandlerContext& c, Message& msg) { mobFlag(c, msg, &Mob::isDontMove); }
void mobFire(HandlerContext& c, Message& msg) { mobFlag(c, msg, &Mob::isFire); }
void mobIce(HandlerContext& c, Message& msg) { mobFlag(c, msg, &Mob::isIce); }
void mobWind(HandlerContext& c, Message& msg) { mobFlag(c, msg, &Mob::isWind); }

// -84: full HP of a monster.
void mobMaxHp(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  m->maxHp = in(msg).readInt();
}

// -75: boss level of a monster.
void mobLevelBoss(HandlerContext& c, Message& msg) {
  auto m = mobAt(c, msg);
  if (!m) return;
  m->levelBoss = in(msg).readByte();
  pickSuperEffect(c, *m);
}

// 83: a character's own monster attacks a monster.
void mobMeAttack(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  auto m = mobAt(c, msg);
  if (!ch || !m) return;
  m->injureBy = ch;
  int32_t x = ch->mobMe ? ch->mobMe->x : ch->cx;
  int32_t y = ch->mobMe ? ch->mobMe->y : ch->cy;
  mapState(c).animation(WorldEvent::ANIM_SKILL, ch->charID, x, y, m->mobId);
}

// -112: a hold effect set (1, with its duration) or cleared (0) on the monster with that id.
void mobHold(HandlerContext& c, Message& msg) {
  int8_t sub = in(msg).readByte();
  int32_t mobId = in(msg).readByte();
  auto m = mapState(c).findMobInMap(mobId);
  if (sub == 1) in(msg).readShort();
  if (m) m->holdEffect = sub == 1;
}

}  // namespace kvo::handlers
