// Characters on the map: arrival, departure, moves, deaths, teleports, transformations and
// the -30 updates of another character.
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/Play.h"
#include "world/TileMap.h"

namespace kvo::handlers {

namespace {

constexpr int32_t EFF_LEAVE = 60, EFF_HIT_A = 11, EFF_HIT_B = 104, EFF_REFRESH = 109;
constexpr int8_t CLAN_GIANT = -100, CLAN_COPY = -2;
constexpr int16_t MOUNT_NONE = -1, MOUNT_VIP_MIN = 349, MOUNT_VIP_MAX = 351,
                  MOUNT_SPECIAL = 532, MOUNT_EVENT = 396;
constexpr int32_t ARRIVAL_TOP_Y = 10;

// Sorts the mount id into flags. MOUNT_NONE clears isHaveMount and leaves the rest alone.
// charEnter calls this on a newly made Char, which matters because the special and event flags are
// only ever set here, not cleared.
void applyMount(Char& ch, int16_t id) {
  ch.isHaveMount = id != MOUNT_NONE;
  if (!ch.isHaveMount) return;
  // 350 sets isMountVip and 348 clears it, while an id above 351 leaves it as it was and is sorted
  // by the next chain: 532 is special, 396 is the event mount, and others from Char::ID_NEW_MOUNT
  // up are kept in idMount.
  if (id >= MOUNT_VIP_MIN && id <= MOUNT_VIP_MAX) ch.isMountVip = true;
  else if (id <= MOUNT_VIP_MIN - 1) ch.isMountVip = false;
  if (id == MOUNT_SPECIAL) ch.isSpeacialMount = true;
  else if (id == MOUNT_EVENT) ch.isEventMount = true;
  else if (id > MOUNT_VIP_MAX && id >= Char::ID_NEW_MOUNT) ch.idMount = id;
}

// Adds `ch` to the map, replacing an older entry of the same id.
void putInMap(MapState& ms, const std::shared_ptr<Char>& ch) {
  // Replacing in place keeps the entry's index and avoids a second entry for a character whose
  // arrival is sent again. Code that still holds the old pointer keeps the old object.
  for (int i = 0; i < ms.vCharInMap.size(); ++i) {
    if (ms.vCharInMap.elementAt(i)->charID == ch->charID) {
      ms.vCharInMap.setElementAt(ch, i);
      return;
    }
  }
  ms.vCharInMap.addElement(ch);
}

}  // namespace

// -5: a character enters the map.
void charEnter(HandlerContext& c, Message& msg) {
  const auto enter = decodeWide<messages::CharacterEnter>(msg);
  const int32_t charId = enter.charId;
  // The class has to be settled here, because an object cannot become a Giant once it is made.
  std::shared_ptr<Char> ch = enter.clanId == CLAN_GIANT ? std::make_shared<Giant>() : std::make_shared<Char>();
  ch->charID = charId;
  ch->clanID = enter.clanId;
  ch->isCopy = enter.clanId == CLAN_COPY;
  // Applied before the arrival test and the monster placement below, since both read the
  // character's position.
  applyCharRecord(c, enter.record, *ch);
  MapState& ms = mapState(c);
  // The teleport arrival needs both a nonzero arrival byte and a position at the top of the map:
  // cy 10 qualifies, cy 11 does not.
  if (enter.arrival != 0 && ch->cy <= ARRIVAL_TOP_Y) {
    ch->isTeleport = true;
    ms.animation(WorldEvent::ANIM_TELEPORT_ARRIVE, charId, ch->cx, ch->cy);
  }
  for (const auto& m : ms.vMob) {
    // A monster that belongs to this character may already be on the map. It is linked to its
    // owner and moved to the owner's position.
    if (m->isMobMe && m->ownerCharId == charId) {
      ch->mobMe = m;
      m->x = ch->cx;
      m->y = ch->cy;
    }
  }
  ch->isMonkey = enter.transformation == 1;
  applyMount(*ch, enter.mount);
  ch->cFlag = enter.flag;
  ch->isNhapThe = enter.fused == 1;
  ch->idAuraEff = enter.aura;
  ch->idEff_Set_Item = enter.setItemEffect;
  ch->idHat = enter.hat;
  ch->applyBagEffect();
  ch->isTichXanh = enter.hasGreenTick && enter.greenTick == 1;
  // Added last, so the list receives the character with its fields already filled in.
  putInMap(ms, ch);
}

// -6: a character leaves; one using a ship stays for its departure.
void charLeave(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  MapState& ms = mapState(c);
  auto ch = ms.findCharInMap(charId);
  if (!ch) return;
  // A visible character without a ship gets the leave effect and is removed; an invisible one is
  // removed without the effect. One marked isUsePlane by charTeleport gets neither here, so its
  // departure can still be shown.
  if (!ch->isInvisiblez && !ch->isUsePlane) ms.serverEffect(EFF_LEAVE, *ch);
  if (!ch->isUsePlane) ms.vCharInMap.removeElement(ch);
}

// -64: a character's bag.
void charBag(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  // Read unsigned, so a bag id of 200 stays 200 in the 16-bit field instead of turning into -56.
  int bag = r.readUnsignedByte();
  auto ch = mapState(c).findCharOrMe(charId);
  if (!ch) return;
  ch->bag = static_cast<int16_t>(bag);
  ch->applyBagEffect();
}

// -7: a character moves.
void charMove(HandlerContext& c, Message& msg) {
  const auto move = decode<messages::CharacterMove>(msg);
  auto ch = mapState(c).findCharInMap(move.charId);
  if (!ch) return;
  ch->moveTo(move.x, move.y);
  ch->lastUpdateTime = mSystem::currentTimeMillis();
}

// -8: a character dies.
void charDie(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  int8_t pk = r.readByte();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  auto ch = mapState(c).findCharInMap(charId);
  if (!ch) return;
  ch->cPk = pk;
  ch->waitToDie(x, y);
  mapState(c).animation(WorldEvent::ANIM_DIE, charId, x, y);
}

// 84: a character (own one included) revives.
void charRevive(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  auto ch = mapState(c).findCharOrMe(charId);
  if (!ch) return;
  // xSd and ySd are set together with cx and cy, as in charHpPos, so both pairs agree before the
  // character is brought back to life.
  ch->cx = ch->xSd = x;
  ch->cy = ch->ySd = y;
  ch->liveFromDead();
}

// -65: teleport departure (ship) or hiding.
void charTeleport(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  int8_t kind = r.readByte();
  // Kind 0 ends here, before the own character's hold and lock are set.
  if (kind == 0) return;
  MapState& ms = mapState(c);
  auto mine = me(c);
  bool own = charId == mine->charID;
  auto ch = own ? mine : ms.findCharInMap(charId);
  if (!ch) return;
  if (own) {
    // The own departure holds further messages for any nonzero kind, even one that has no branch
    // below.
    c.isStopReadMessage = true;
    ms.lockTick = 200;
  }
  if (kind == 1 || kind == 3) {
    // Tells charLeave to keep this character in the list when its leave message comes. The own
    // character is not marked.
    if (!own) ch->isUsePlane = true;
    // Kind 1 leaves with the ship of the character's class.
    int32_t ship = kind == 1 ? ch->cgender : -1;
    ms.animation(WorldEvent::ANIM_TELEPORT_LEAVE, charId, ch->cx, ch->cy, ship);
  } else if (kind == 2) {
    // Replaces the 200 set above, so hiding locks the own character for a shorter time than a
    // departure by ship.
    if (own) ms.lockTick = 50;
    ch->isHide = true;
  }
}

// -90: a transformation starts (parts replaced) or ends (-1: parts restored).
void charTransform(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int8_t kind = r.readByte();
  int32_t charId = r.readInt();
  auto ch = mapState(c).findCharOrMe(charId);
  // The ending form carries no part ids, so it has to return before the three shorts are read.
  if (kind == -1) {
    if (!ch) return;
    ch->isMask = ch->isMonkey = false;
    // A saved value of -1 means there is nothing to restore, and the current part stays.
    if (ch->headSave != -1) ch->head = ch->headSave;
    if (ch->bodySave != -1) ch->body = ch->bodySave;
    if (ch->legSave != -1) ch->leg = ch->legSave;
    return;
  }
  int16_t head = r.readShort();
  int16_t body = r.readShort();
  int16_t leg = r.readShort();
  r.readByte();
  if (!ch) return;
  // Parts are saved only when no transformation is active. With head 10 changed to 50 and then to
  // 60, the second message skips the save, so headSave stays 10 and the end restores 10 rather
  // than 50.
  if (!ch->isMask) {
    ch->headSave = ch->head;
    ch->bodySave = ch->body;
    ch->legSave = ch->leg;
  }
  ch->isMask = ch->isMonkey = true;
  // A part id of -1 keeps the part the character has now.
  if (head != -1) ch->head = head;
  if (body != -1) ch->body = body;
  if (leg != -1) ch->leg = leg;
  // Starting a transformation gives the own player the keys back; the ending branch above does not
  // touch the lock.
  if (ch == me(c)) world(c).isLockKey = false;
}

// -30/7: full refresh of another character.
void charFullInfo(HandlerContext& c, Message& msg) {
  const auto refresh = decodeWide<messages::CharacterRefresh>(msg);
  MapState& ms = mapState(c);
  auto ch = ms.findCharInMap(refresh.charId);
  // Noted before ch is filled in, because afterwards a new character can no longer be told from
  // one that was found.
  bool added = !ch;
  if (added) {
    ch = std::make_shared<Char>();
    ch->charID = refresh.charId;
  }
  // A known character is updated in the same object, so pointers to it, such as a focus, stay
  // valid. charEnter differs: it builds a new object and replaces the entry.
  ch->clanID = refresh.clanId;
  ch->isCopy = refresh.clanId == CLAN_COPY;
  applyCharRecord(c, refresh.record, *ch);
  ch->idAuraEff = refresh.aura;
  ch->idEff_Set_Item = refresh.setItemEffect;
  ch->idHat = refresh.hat;
  // The lookup above found no entry with this id, so a plain add creates no duplicate.
  if (added) ms.vCharInMap.addElement(ch);
}

// -30/8: speed.
void charSpeed(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto ch = mapState(c).findCharOrMe(r.readInt());
  int8_t speed = r.readByte();
  if (ch) ch->cspeedGoc = speed;
}

// -30/9: HP.
void charHp(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int64_t hp = msg.readLong();
  int64_t full = msg.readLong();
  // When acceptedHp refuses the value, the maximum is left unchanged too, so the two never come
  // from different messages here.
  if (!ch || !acceptedHp(hp, "charHp")) return;
  ch->cHP = hp;
  ch->cHPFull = full;
}

namespace {

// The values that commands 10 to 13 have in common, read in one step and applied in another so
// that the payload can be consumed before the character is known to exist.
struct HpAndBuffs {
  int64_t hp, full;
  int16_t buffHp, buffMp;
};

// The order of the reads is the order in the payload: HP, full HP, then the two buffs. Separate
// statements keep that order fixed.
HpAndBuffs readHpAndBuffs(Message& msg) {
  HpAndBuffs v{};
  v.hp = msg.readLong();
  v.full = msg.readLong();
  v.buffHp = in(msg).readShort();
  v.buffMp = in(msg).readShort();
  return v;
}

void apply(Char& ch, const HpAndBuffs& v) {
  ch.cHP = v.hp;
  ch.cHPFull = v.full;
  ch.eff5BuffHp = v.buffHp;
  ch.eff5BuffMp = v.buffMp;
}

// -30/10, 11, 12: weapon, body or leg, with HP and buffs.
void charPart(HandlerContext& c, Message& msg, int16_t Char::*Part) {
  // Part is a pointer to the Char field that receives the last short, which lets one body serve
  // three commands. applyDefaultParts runs after the write so that it works on the new part.
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  HpAndBuffs v = readHpAndBuffs(msg);
  int16_t part = in(msg).readShort();
  if (!ch) return;
  apply(*ch, v);
  (*ch).*Part = part;
  applyDefaultParts(*ch);
}

}  // namespace

// These three differ only in the field they hand to charPart; a similar command needs just another
// int16_t member of Char.
void charWeapon(HandlerContext& c, Message& msg) { charPart(c, msg, &Char::wp); }
void charBody(HandlerContext& c, Message& msg) { charPart(c, msg, &Char::body); }
void charLeg(HandlerContext& c, Message& msg) { charPart(c, msg, &Char::leg); }

// -30/13: values of a character (own one included).
void charValues(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  // The same layout as for charPart, but without a part id at the end.
  HpAndBuffs v = readHpAndBuffs(msg);
  if (ch) apply(*ch, v);
}

// -30/14: a character is hit.
void charHit(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int64_t hp = msg.readLong();
  // The kind byte lies between HP and full HP, so these reads cannot be grouped as in
  // readHpAndBuffs.
  int8_t kind = in(msg).readByte();
  int64_t full = msg.readLong();
  if (!ch) return;
  ch->cHP = hp;
  ch->cHPFull = full;
  MapState& ms = mapState(c);
  // Kind 1 shows two effects and kind 2 the hit animation; any other kind only updates the HP
  // values.
  if (kind == 1) {
    ms.serverEffect(EFF_HIT_A, *ch);
    ms.serverEffect(EFF_HIT_B, *ch);
  } else if (kind == 2) {
    ms.animation(WorldEvent::ANIM_HIT, ch->charID, ch->cx, ch->cy);
  }
}

// -30/15: HP and position with an effect.
void charHpPos(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int64_t hp = msg.readLong();
  int64_t full = msg.readLong();
  int16_t x = in(msg).readShort();
  int16_t y = in(msg).readShort();
  if (!ch) return;
  ch->cHP = hp;
  ch->cHPFull = full;
  ch->cx = ch->xSd = x;
  ch->cy = ch->ySd = y;
  // Comes after the position is written, so the effect is given the character at its new place.
  mapState(c).serverEffect(EFF_REFRESH, *ch);
}

// -30/35: fighting mode.
void charPkType(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  int8_t type = in(msg).readByte();
  auto mine = me(c);
  // Any change of the own mode drops the NPC and item focus; the monster focus goes only for
  // PK_THIDAU.
  if (charId == mine->charID) {
    mine->cTypePk = type;
    mine->npcFocus.reset();
    mine->itemFocus.reset();
    // In a match only the opponent can be attacked.
    if (type == Char::PK_THIDAU) mine->mobFocus.reset();
    return;
  }
  auto ch = mapState(c).findCharInMap(charId);
  if (!ch) return;
  ch->cTypePk = type;
  // The new type is stored before this test, so the test sees the character in its new mode. If it
  // can be attacked, it becomes the own focus.
  if (mine->isMeCanAttackOtherPlayer(*ch, formats::WorldData::builtin().mapKind(c.tileMap.mapID))) mine->FocusManualTo(ch);
}

// -61: clan id of a character; the own one keeps it as its clan's value.
void charClanId(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  int32_t value = in(msg).readInt();
  auto mine = me(c);
  if (charId == mine->charID) {
    mine->clan.value = value;
    return;
  }
  auto ch = mapState(c).findCharInMap(charId);
  if (!ch) return;
  ch->clanID = value;
  // Recomputed with every clan change, so a character whose clan id moves away from -2 stops being
  // a copy.
  ch->isCopy = value == CLAN_COPY;
}

// 18: positions and HP of several characters.
void charsUpdate(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int n = r.readByte();
  MapState& ms = mapState(c);
  int64_t now = mSystem::currentTimeMillis();
  for (int i = 0; i < n; ++i) {
    int32_t charId = r.readInt();
    int16_t x = r.readShort();
    int16_t y = r.readShort();
    int64_t hp = msg.readLong();
    auto ch = ms.findCharInMap(charId);
    // Skipping is possible only here, after the whole entry is read; leaving earlier would make
    // the next entry start in the middle of this one.
    if (!ch) continue;
    ch->cx = x;
    ch->cy = y;
    // The shown HP is set along with the real one, so the two do not differ after this update.
    ch->cHP = ch->cHPShow = hp;
    ch->lastUpdateTime = now;
  }
}

// 58: fast move toward another character.
void charMoveFast(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  int32_t toId = r.readInt();
  MapState& ms = mapState(c);
  auto ch = ms.findCharOrMe(charId);
  if (!ch) return;
  auto to = ms.findCharOrMe(toId);
  constexpr int32_t MOVE_FAST = 1;
  // The target's current position wins over the one sent; x and y serve only when the target is
  // not found.
  if (to) ch->moveTo(to->cx, to->cy, MOVE_FAST);
  else ch->moveTo(x, y, MOVE_FAST);
}

// 62: that character becomes the own kill target.
void killTargetNotice(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  auto mine = me(c);
  // Stored even when the target is not on this map; only the focus and the notice need the
  // character itself.
  mine->killCharId = charId;
  auto ch = mapState(c).findCharInMap(charId);
  if (!ch) return;
  mine->FocusManualTo(ch);
  addInfo(c, "Truy sát " + ch->cName);
}

// 63: own kill target set.
void killTargetSet(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  auto mine = me(c);
  mine->killCharId = charId;
  if (auto ch = mapState(c).findCharInMap(charId)) mine->FocusManualTo(ch);
}

// 64: a character's kill target is reset.
void killTargetReset(HandlerContext& c, Message& msg) {
  if (auto ch = mapState(c).findCharOrMe(in(msg).readInt())) ch->killCharId = Char::NO_KILL_TARGET;
}

// 44: chat above a character.
void mapChat(HandlerContext& c, Message& msg) {
  const auto line = decode<messages::ChatLine>(msg);
  auto ch = mapState(c).findCharOrMe(line.charId);
  // A line from an unknown speaker is dropped completely, chat log included, since the log entry
  // needs the name.
  if (!ch) return;
  ch->addInfo(line.text);
  world(c).chatLog.add({ChatLine::Channel::Map, line.charId, ch->cName, line.text});
}

}  // namespace kvo::handlers
