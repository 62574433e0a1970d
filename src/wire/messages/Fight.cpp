/*
 * Encodes and decodes the messages of a fight: hits, attacks, deaths, revivals, power and HP
 * values, skill keys and the player's attack request. Several of them have two forms under
 * different commands, and since the bytes do not say which one they are, the caller passes a flag
 * or the command to read and write alike. Optional tails are recognised by the bytes left in the
 * payload, so such a struct has to end its message. The readers reset lists and optionals first,
 * which lets a struct be reused, and the writers refuse contents that the chosen form cannot
 * carry.
 */
#include "wire/messages/Fight.h"

#include "wire/Commands.h"

namespace kvo::messages {

namespace {

constexpr size_t INT_AND_DIR = 5;  // a char id and the direction byte after it

// Monster indexes use the whole unsigned byte: index 200 is written as -56 and comes back here as
// 200.
uint8_t readMob(myReader& r) { return static_cast<uint8_t>(r.readUnsignedByte()); }

}  // namespace

void MobHit::read(myReader& r, LongWidth width) {
  mob = readMob(r);
  hp = readLongStar(r, width);
  damage = readLongStar(r, width);
  critical = false;
  effect = -1;
  // A damage of exactly 1 ends the message: critical and effect are not sent and keep the values
  // set just above. The writer stops at the same point, so the two tests have to stay alike, or
  // the reader would look for two bytes that are not there.
  if (damage == 1) return;
  critical = r.readBool();
  effect = r.readByte();
}

void MobHit::write(myWriter& w, LongWidth width) const {
  w.writeByte(static_cast<int8_t>(mob));
  writeLongStar(w, hp, width);
  writeLongStar(w, damage, width);
  if (damage == 1) return;
  w.writeBoolean(critical);
  w.writeByte(effect);
}

void MobAttack::read(myReader& r, LongWidth width, bool victimNamed) {
  mob = readMob(r);
  charId.reset();
  if (victimNamed) charId = r.readInt();
  hp = readLongStar(r, width);
  mp.reset();
  // Nothing but the remaining length tells whether mp was sent, so no field may be added behind it
  // without another way to mark its presence.
  if (r.available() > 0) mp = readLongStar(r, width);
}

void MobAttack::write(myWriter& w, LongWidth width, bool victimNamed) const {
  // The reader takes four bytes for the id whenever victimNamed is set, so a struct that disagrees
  // with the form is refused before anything is written.
  if (victimNamed != charId.has_value()) throw StreamError("a monster's attack names its victim in -10 only");
  w.writeByte(static_cast<int8_t>(mob));
  if (charId) w.writeInt(*charId);
  writeLongStar(w, hp, width);
  if (mp) writeLongStar(w, *mp, width);
}

void MobDie::read(myReader& r, LongWidth width) {
  mob = readMob(r);
  damage = readLongStar(r, width);
  critical = r.readBool();
  drops.clear();
  for (int n = r.readByte(); n > 0; --n) {
    MobDrop d;
    d.groundId = r.readShort();
    d.templateId = r.readShort();
    d.x = r.readShort();
    d.y = r.readShort();
    d.owner = r.readInt();
    drops.push_back(d);
  }
}

void MobDie::write(myWriter& w, LongWidth width) const {
  w.writeByte(static_cast<int8_t>(mob));
  writeLongStar(w, damage, width);
  w.writeBoolean(critical);
  // Throws when there are more than 127 drops; the loop below then writes 12 bytes for each one.
  writeByteCount(w, drops.size(), "drops");
  for (const auto& d : drops) {
    w.writeShort(d.groundId);
    w.writeShort(d.templateId);
    w.writeShort(d.x);
    w.writeShort(d.y);
    w.writeInt(d.owner);
  }
}

void MobRespawn::read(myReader& r, LongWidth width) {
  mob = readMob(r);
  sys = r.readByte();
  levelBoss = r.readByte();
  hp = readLongStar(r, width);
}

void MobRespawn::write(myWriter& w, LongWidth width) const {
  w.writeByte(static_cast<int8_t>(mob));
  w.writeByte(sys);
  w.writeByte(levelBoss);
  writeLongStar(w, hp, width);
}

// The monsters have no count: they run to the end of the payload or to MAX_TARGETS, whichever
// comes first, and bytes beyond that stay unread. The writer throws on a longer list instead of
// cutting it.
void SkillOnMobs::read(myReader& r) {
  charId = r.readInt();
  skill = static_cast<uint8_t>(r.readUnsignedByte());
  mobs.clear();
  while (mobs.size() < MAX_TARGETS && r.available() > 0) mobs.push_back(readMob(r));
}

void SkillOnMobs::write(myWriter& w) const {
  if (mobs.size() > MAX_TARGETS) throw StreamError("more than ten monsters in one skill");
  w.writeInt(charId);
  w.writeByte(static_cast<int8_t>(skill));
  for (uint8_t m : mobs) w.writeByte(static_cast<int8_t>(m));
}

void SkillOnChars::read(myReader& r, LongWidth width, bool forAttacker) {
  attacker = r.readInt();
  victims.clear();
  if (forAttacker) {
    skill = static_cast<uint8_t>(r.readUnsignedByte());
    // This is where the other form has its count. The attacker's form holds one victim, so the
    // value is skipped and one id is read; the writer puts a 1 here, which makes the bytes equal
    // to a list of one.
    r.readByte();
    victims.push_back(r.readInt());
  } else {
    skill = static_cast<uint8_t>(r.readUnsignedByte());
    for (int n = r.readByte(); n > 0; --n) victims.push_back(r.readInt());
  }
  hit.reset();
  // Only the value 1 announces a result; with another value hit stays empty and the fields below
  // are not read.
  if (r.readByte() != 1) return;
  CharHitResult h;
  h.quiet = r.readByte();
  h.damage = readLongStar(r, width);
  h.dead = r.readBool();
  h.critical = r.readBool();
  hit = h;
}

void SkillOnChars::write(myWriter& w, LongWidth width, bool forAttacker) const {
  w.writeInt(attacker);
  w.writeByte(static_cast<int8_t>(skill));
  if (forAttacker) {
    if (victims.size() != 1) throw StreamError("the attacker's form names one victim");
    w.writeByte(1);
    w.writeInt(victims.front());
  } else {
    writeByteCount(w, victims.size(), "victims");
    for (int32_t v : victims) w.writeInt(v);
  }
  w.writeByte(hit ? 1 : 0);
  if (!hit) return;
  w.writeByte(hit->quiet);
  writeLongStar(w, hit->damage, width);
  w.writeBoolean(hit->dead);
  w.writeBoolean(hit->critical);
}

void CharInjured::read(myReader& r, LongWidth width) {
  charId = r.readInt();
  hp = readLongStar(r, width);
  damage = readLongStar(r, width);
  critical = r.readBool();
  effect = r.readByte();
}

void CharInjured::write(myWriter& w, LongWidth width) const {
  w.writeInt(charId);
  writeLongStar(w, hp, width);
  writeLongStar(w, damage, width);
  w.writeBoolean(critical);
  w.writeByte(effect);
}

void Death::read(myReader& r, bool charNamed) {
  charId.reset();
  if (charNamed) charId = r.readInt();
  pk = r.readByte();
  x = r.readShort();
  y = r.readShort();
  power.reset();
  // Power is an 8-byte long whatever the connection's LongWidth, hence the test for 8 bytes. With
  // fewer left, the player's own death is read without it.
  if (!charNamed && r.available() >= 8) power = r.readLong();
}

void Death::write(myWriter& w, bool charNamed) const {
  if (charNamed != charId.has_value()) throw StreamError("a death names its character in -8 only");
  // In the form that names a character the reader does not look for a power, so one written there
  // would be left over in the payload.
  if (charId && power) throw StreamError("another character's death carries no power");
  if (charId) w.writeInt(*charId);
  w.writeByte(pk);
  w.writeShort(x);
  w.writeShort(y);
  if (power) writeLong(w, *power);
}

void Revival::read(myReader& r) {
  charId = r.readInt();
  x = r.readShort();
  y = r.readShort();
}

void Revival::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeShort(x);
  w.writeShort(y);
}

void PowerGain::read(myReader& r, LongWidth width) {
  kind = r.readByte();
  amount = readLongStar(r, width);
}

void PowerGain::write(myWriter& w, LongWidth width) const {
  w.writeByte(kind);
  writeLongStar(w, amount, width);
}

void OwnValue::read(myReader& r, LongWidth width) { value = readLongStar(r, width); }

void OwnValue::write(myWriter& w, LongWidth width) const { writeLongStar(w, value, width); }

void CharHp::read(myReader& r, LongWidth width) {
  charId = r.readInt();
  hp = readLongStar(r, width);
  hpFull = readLongStar(r, width);
}

void CharHp::write(myWriter& w, LongWidth width) const {
  w.writeInt(charId);
  writeLongStar(w, hp, width);
  writeLongStar(w, hpFull, width);
}

void CharPkType::read(myReader& r) {
  charId = r.readInt();
  cTypePk = r.readByte();
}

void CharPkType::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeByte(cTypePk);
}

// The keys carry no count, so the caller's limit and the end of the payload bound the loop. Read
// and write should be given the same limit.
void SkillKeys::read(myReader& r, size_t most) {
  keys.clear();
  while (keys.size() < most && r.available() > 0) keys.push_back(r.readByte());
}

void SkillKeys::write(myWriter& w, size_t most) const {
  if (keys.size() > most) throw StreamError("more skill keys than the message holds");
  for (int8_t k : keys) w.writeByte(k);
}

void NamedSkillKeys::read(myReader& r) {
  name = r.readUTF();
  const int32_t length = r.readInt();
  // The length comes from the sender, so it is tested against zero, the limit and the bytes left
  // before the loop relies on it. An error leaves the old keys in place, though name is already
  // replaced.
  if (length < 0 || length > MAX_LENGTH || length > r.available())
    throw StreamError("skill keys of length " + std::to_string(length));
  keys.clear();
  for (int32_t i = 0; i < length; ++i) keys.push_back(r.readByte());
}

void NamedSkillKeys::write(myWriter& w) const {
  if (keys.size() > static_cast<size_t>(MAX_LENGTH)) throw StreamError("too many skill keys");
  w.writeUTF(name);
  w.writeInt(static_cast<int32_t>(keys.size()));
  for (int8_t k : keys) w.writeByte(k);
}

// The command picks the layout: ATTACK_MOBS has monsters only, ATTACK_CHARS characters only, and
// other commands a counted monster list followed by characters. Each layout ends with the
// direction byte.
void AttackRequest::read(myReader& r, int8_t command) {
  namespace toServer = cmd::toServer;
  mobs.clear();
  chars.clear();
  // The argument is read from the stream before keep is entered, so targets beyond MAX_TARGETS are
  // dropped but their bytes are still consumed and dir is read from the right place.
  auto keep = [](auto& list, auto value) {
    if (list.size() < MAX_TARGETS) list.push_back(value);
  };
  if (command == toServer::ATTACK_MOBS) {
    // Stops with one byte left, which is the direction: the bytes 4, 7, 1 give the monsters 4 and
    // 7 and dir 1.
    while (r.available() > 1) {
      const int8_t b = r.readByte();
      if (b != PLAYER_MONSTER) {
        keep(mobs, MobTarget{static_cast<uint8_t>(b), false});
        continue;
      }
      // Four bytes of id are not enough, as the direction has to follow them.
      if (r.available() < static_cast<int>(INT_AND_DIR)) throw StreamError("a player's monster without its id");
      keep(mobs, MobTarget{r.readInt(), true});
    }
  } else {
    // The characters after the monsters have no count. They are taken while an id and the
    // direction byte still fit: 9 bytes left give an id, the 5 then left give another, and the
    // last byte is dir.
    if (command != toServer::ATTACK_CHARS)
      for (int n = r.readByte(); n > 0; --n) keep(mobs, MobTarget{r.readUnsignedByte(), false});
    while (r.available() >= static_cast<int>(INT_AND_DIR)) keep(chars, r.readInt());
  }
  dir = r.readByte();
}

void AttackRequest::write(myWriter& w, int8_t command) const {
  namespace toServer = cmd::toServer;
  if (mobs.size() > MAX_TARGETS || chars.size() > MAX_TARGETS) throw StreamError("more than ten targets");
  if (command == toServer::ATTACK_MOBS) {
    if (!chars.empty()) throw StreamError("54 names no characters");
    for (const auto& m : mobs) {
      if (m.playerMonster) {
        w.writeByte(PLAYER_MONSTER);
        w.writeInt(m.id);
      } else {
        // The highest index is 254 here and 255 in the counted form below, because a byte in this
        // layout may also be the PLAYER_MONSTER marker.
        if (m.id < 0 || m.id > 254) throw StreamError("monster index " + std::to_string(m.id));
        w.writeByte(static_cast<int8_t>(m.id));
      }
    }
  } else {
    if (command == toServer::ATTACK_CHARS && !mobs.empty()) throw StreamError("-60 names no monsters");
    if (command != toServer::ATTACK_CHARS) {
      writeByteCount(w, mobs.size(), "monsters");
      for (const auto& m : mobs) {
        // The counted list has no marker for a player's monster, so such a target is refused here
        // rather than sent as a plain index.
        if (m.playerMonster || m.id < 0 || m.id > 255) throw StreamError("monster index " + std::to_string(m.id));
        w.writeByte(static_cast<int8_t>(m.id));
      }
    }
    for (int32_t c : chars) w.writeInt(c);
  }
  w.writeByte(dir);
}

}  // namespace kvo::messages
