// Skills used by characters and the hits they cause.
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "world/SkillPaint.h"

namespace kvo::handlers {

namespace {

constexpr int MAX_TARGETS = 10;
const char* const MISS_TEXT = "Hụt";

// Sets what the attacker paints and aims at. The own animation started at the fire key and
// runs on: restarting it would send its attack twice.
void startSkill(HandlerContext& c, Char& attacker, int skillIndex) {
  attacker.skillPaintIndex = skillIndex;
  attacker.skillPaintOnGround = mapState(c).isGround(attacker.cx, attacker.cy);
  mapState(c).animation(WorldEvent::ANIM_SKILL, attacker.charID, attacker.cx, attacker.cy, skillIndex);
  if (attacker.me) return;
  attacker.statusMe = Char::A_ATTK;
  // The ground test above, made where the attacker stands now, selects 0 on the ground and 1 in
  // the air.
  attacker.setSkillPaint(findSkillPaint(mapState(c).skillPaints, skillIndex), attacker.skillPaintOnGround ? 0 : 1);
}

// The first monster of the list that still exists becomes the focus and sets the facing. Both old
// focuses are dropped first, so an empty list leaves the attacker with no focus and its facing
// unchanged.
void aimAtMobs(Char& attacker, std::vector<std::weak_ptr<Mob>> mobs) {
  attacker.attMobs = std::move(mobs);
  attacker.mobFocus.reset();
  attacker.charFocus.reset();
  for (const auto& w : attacker.attMobs) {
    if (auto m = w.lock()) {
      attacker.mobFocus = m;
      faceTo(attacker, m->x);
      break;
    }
  }
}

std::vector<std::weak_ptr<Mob>> readMobTargets(HandlerContext& c, Message& msg, int count) {
  std::vector<std::weak_ptr<Mob>> mobs;
  for (int i = 0; i < count; ++i) {
    // An id takes one byte and is used unsigned, so a byte read as -56 looks up monster 200. The
    // byte is consumed even when no monster matches, which keeps the reader in step for the next
    // id.
    auto m = mapState(c).findMobInMap(static_cast<uint8_t>(in(msg).readByte()));
    if (m) mobs.push_back(m);
  }
  return mobs;
}

}  // namespace

// -4: a skill on monsters, then up to ten characters as the payload holds.
void skillOnMobs(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto attacker = mapState(c).findCharOrMe(r.readInt());
  int skillIndex = r.readUnsignedByte();
  int mobCount = r.readByte();
  auto mobs = readMobTargets(c, msg, mobCount);
  std::vector<std::weak_ptr<Char>> chars;
  // The characters come without a count, so ids are read while four whole bytes remain: 10 bytes
  // left give two ids and leave 2 bytes unread.
  for (int i = 0; i < MAX_TARGETS && r.available() >= 4; ++i)
    if (auto ch = mapState(c).findCharOrMe(r.readInt())) chars.push_back(ch);
  if (!attacker) return;
  startSkill(c, *attacker, skillIndex);
  aimAtMobs(*attacker, std::move(mobs));
  attacker->attChars = std::move(chars);
}

// 54: a skill on up to ten monsters.
void skillUse(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto attacker = mapState(c).findCharOrMe(r.readInt());
  int skillIndex = r.readUnsignedByte();
  // Each remaining byte is one monster id, so the bytes left are the count: 3 left means 3
  // monsters, 14 left means 10.
  int count = std::min<int>(MAX_TARGETS, r.available());
  auto mobs = readMobTargets(c, msg, count);
  if (!attacker) return;
  startSkill(c, *attacker, skillIndex);
  aimAtMobs(*attacker, std::move(mobs));
  // This command names no characters, so those of an earlier skill must not stay as targets.
  attacker->attChars.clear();
}

// -60: a skill on characters, with the damage to the last victim.
void skillOnChars(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  MapState& ms = mapState(c);
  auto mine = me(c);
  int32_t attackerId = r.readInt();
  bool byMe = attackerId == mine->charID;
  int skillIndex = -1;
  std::vector<int32_t> victimIds;
  // Two layouts share this command. The own attack has two unused bytes and a single victim, and
  // skillIndex stays -1; another attacker's has the skill, a count and that many victims.
  if (byMe) {
    r.readByte();
    r.readByte();
    victimIds.push_back(r.readInt());
  } else {
    skillIndex = r.readUnsignedByte();
    int n = r.readByte();
    for (int i = 0; i < n; ++i) victimIds.push_back(r.readInt());
  }
  int8_t flag = r.readByte();
  int8_t extra = 0;
  int64_t damage = 0;
  bool dead = false, critical = false;
  // These fields are read only with flag 1; with another flag the defaults stay and the function
  // returns before it applies damage.
  if (flag == 1) {
    extra = r.readByte();
    damage = msg.readLong();
    dead = r.readBool();
    critical = r.readBool();
  }
  auto attacker = ms.findCharOrMe(attackerId);
  std::vector<std::shared_ptr<Char>> victims;
  // Ids that match no character are left out, so the list can be empty even when the payload named
  // victims. That is checked before front and back are used.
  for (int32_t id : victimIds)
    if (auto v = ms.findCharOrMe(id)) victims.push_back(v);
  if (attacker) {
    startSkill(c, *attacker, skillIndex);
    attacker->attChars.assign(victims.begin(), victims.end());
    attacker->attMobs.clear();
    attacker->mobFocus.reset();
    if (!victims.empty()) {
      attacker->charFocus = victims.front();
      faceTo(*attacker, victims.front()->cx);
    }
  }
  for (const auto& v : victims) {
    if (v == mine && ms.isAutoPlay && ms.canAutoPlay && !ms.isChangeZone) {
      service(c).requestChangeZone(-1, -1);
      // Set at once, so further hits on the own character do not repeat the request while the flag
      // stays set.
      ms.isChangeZone = true;
    }
  }
  if (flag != 1 || victims.empty()) return;
  auto& last = victims.back();
  last->damHP = damage;
  last->isDieHit = dead;
  last->isCrit = critical;
  if (dead && last == mine) world(c).isLockKey = true;
  // A nonzero extra byte suppresses only the hit animation; the damage values above are stored
  // either way.
  if (extra == 0) ms.animation(WorldEvent::ANIM_HIT, last->charID, last->cx, last->cy);
}

// 56: a character is hit.
void charInjured(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto ch = mapState(c).findCharOrMe(r.readInt());
  int64_t hp = msg.readLong();
  int64_t damage = msg.readLong();
  bool critical = r.readBool();
  int8_t effect = r.readByte();
  // A refused HP value drops the whole message, so neither the client's hit report nor the effects
  // run.
  if (!ch || !acceptedHp(hp, "charInjured")) return;
  MapState& ms = mapState(c);
  ch->cHP = hp;
  c.client.hit(ch->charID, damage, critical);
  if (damage != 0) {
    ms.animation(WorldEvent::ANIM_HIT, ch->charID, ch->cx, ch->cy);
    ms.playSound(WorldEvent::SOUND_HIT);
  }
  if (effect != -1) ms.serverEffect(effect, *ch);
  // In this mode only the floating text is left out; HP, sound and effects are already done.
  if (ch->cTypePk == Char::PK_LUYENTAP) return;
  // Zero damage counts as a miss and shows the miss text instead of an amount.
  if (damage == 0) ms.floatText(MISS_TEXT, WorldEvent::MISS, ch->cx, ch->cy);
  else
    ms.floatText(signedAmount("-", damage), critical ? WorldEvent::CRITICAL : WorldEvent::RED,
                 ch->cx, ch->cy);
}

}  // namespace kvo::handlers
