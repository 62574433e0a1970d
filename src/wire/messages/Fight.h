#pragma once
// Fighting, in both directions: attacks and their hits, monsters attacking, dying and coming
// back, deaths and revivals of characters, the own HP, MP and power, and the skill shortcuts.
// Monsters are named by their index in the map's list (a ubyte), characters by their id.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// ---- to the client ----------------------------------------------------------------------

// -9: mob index (ubyte), HP, damage (long*); unless the damage is 1: critical (bool), effect
// (byte, -1 none).
struct MobHit {
  uint8_t mob = 0;
  int64_t hp = 0, damage = 0;
  bool critical = false;
  int8_t effect = -1;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MobHit&) const = default;
};

// -10: mob index, char id, that character's HP (long*), [its MP (long*)]. -11 (the own
// character is the victim) has no char id: MobAttack with charId unset.
struct MobAttack {
  uint8_t mob = 0;
  std::optional<int32_t> charId;  // set for -10
  int64_t hp = 0;
  std::optional<int64_t> mp;
  // victimNamed: the -10 form, with the char id (the writer refuses a char id that does not
  // match the form).
  void read(myReader& r, LongWidth width, bool victimNamed);
  void write(myWriter& w, LongWidth width, bool victimNamed) const;
  bool operator==(const MobAttack&) const = default;
};

// One item a dying monster leaves: ground id, template id, x, y (shorts), owner (int, the
// char id that may pick it up first; -1 anyone).
struct MobDrop {
  int16_t groundId = 0, templateId = 0, x = 0, y = 0;
  int32_t owner = -1;
  bool operator==(const MobDrop&) const = default;
};

// -12: mob index, damage (long*), critical (bool), drop count (byte), drops.
struct MobDie {
  uint8_t mob = 0;
  int64_t damage = 0;
  bool critical = false;
  std::vector<MobDrop> drops;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MobDie&) const = default;
};

// -13: mob index, system (byte), boss level (byte), HP (long*).
struct MobRespawn {
  uint8_t mob = 0;
  int8_t sys = 0, levelBoss = 0;
  int64_t hp = 0;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const MobRespawn&) const = default;
};

// 54: char id, skill index (ubyte: the skill's id, into the skill paint table), then up to
// ten mob indexes, as many as the payload holds.
struct SkillOnMobs {
  static constexpr size_t MAX_TARGETS = 10;
  int32_t charId = 0;
  uint8_t skill = 0;
  std::vector<uint8_t> mobs;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const SkillOnMobs&) const = default;
};

// The damage part of -60, present when its flag is 1: a byte (non-zero: no hit animation),
// damage (long*), dead, critical (bools).
struct CharHitResult {
  int8_t quiet = 0;
  int64_t damage = 0;
  bool dead = false, critical = false;
  bool operator==(const CharHitResult&) const = default;
};

// -60: attacker char id; then, as the attacker itself reads it, two bytes (the skill index
// and 1; ignored) and one victim char id; as anyone else reads it, the skill index (ubyte),
// the victim count (byte) and the victim ids; then the flag (byte) and, for flag 1, the hit.
struct SkillOnChars {
  int32_t attacker = 0;
  uint8_t skill = 0;
  std::vector<int32_t> victims;
  std::optional<CharHitResult> hit;
  // forAttacker: the attacker's own form (one victim).
  void read(myReader& r, LongWidth width, bool forAttacker);
  void write(myWriter& w, LongWidth width, bool forAttacker) const;
  bool operator==(const SkillOnChars&) const = default;
};

// 56: char id, HP, damage (long*), critical (bool), effect (byte, -1 none).
struct CharInjured {
  int32_t charId = 0;
  int64_t hp = 0, damage = 0;
  bool critical = false;
  int8_t effect = -1;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const CharInjured&) const = default;
};

// -8 (char id set): another character dies at (x, y) with its PK value; -17 (char id unset):
// the own character does, followed by its power (long) when given.
struct Death {
  std::optional<int32_t> charId;  // set for -8
  int8_t pk = 0;
  int16_t x = 0, y = 0;
  std::optional<int64_t> power;  // -17 only
  // charNamed: the -8 form (the writer refuses a char id that does not match the form).
  void read(myReader& r, bool charNamed);
  void write(myWriter& w, bool charNamed) const;
  bool operator==(const Death&) const = default;
};

// 84: char id, x, y (shorts): that character stands up alive there.
struct Revival {
  int32_t charId = 0;
  int16_t x = 0, y = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const Revival&) const = default;
};

// -3: kind (byte: 0 power, 1 potential, 2 both), amount (long*).
struct PowerGain {
  static constexpr int8_t POWER = 0, POTENTIAL = 1, BOTH = 2;
  int8_t kind = BOTH;
  int64_t amount = 0;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const PowerGain&) const = default;
};

// -30/5 (own HP) and -30/6 (own MP) after the sub-command byte, -30/9 without the full value:
// one long*.
struct OwnValue {
  int64_t value = 0;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const OwnValue&) const = default;
};

// -30/9: char id, HP, full HP (long*).
struct CharHp {
  int32_t charId = 0;
  int64_t hp = 0, hpFull = 0;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const CharHp&) const = default;
};

// -30/35: char id, fighting mode (byte, `cTypePk`).
struct CharPkType {
  int32_t charId = 0;
  int8_t cTypePk = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const CharPkType&) const = default;
};

// -113, both ways: the skill template id of each shortcut slot, -1 for an empty one. The
// server sends ten; the client sends its eleven; no count.
struct SkillKeys {
  static constexpr size_t FROM_SERVER = 10, FROM_CLIENT = 11;
  std::vector<int8_t> keys;
  // Reads the bytes the payload holds, at most `most` (FROM_SERVER or FROM_CLIENT); the
  // writer refuses more than `most`.
  void read(myReader& r, size_t most);
  void write(myWriter& w, size_t most) const;
  bool operator==(const SkillKeys&) const = default;
};

// -30/61 after the sub-command byte: name ("KSkill", "OSkill" or "CSkill"), length (int),
// that many bytes (template ids). A length of 0 means none: the client fills its defaults.
struct NamedSkillKeys {
  static constexpr int32_t MAX_LENGTH = 64;
  std::string name;
  std::vector<int8_t> keys;
  // A length above MAX_LENGTH or beyond the payload is a StreamError.
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const NamedSkillKeys&) const = default;
};

// ---- to the server ----------------------------------------------------------------------

// 54, -4, 67 and -60 from the client, as one request: the monsters (54: each a byte index,
// or -1 and an int for a player's own monster; -4 and 67: a count byte and the indexes), the
// characters (int ids, -1 an empty slot; -60, -4 and 67), then the direction (byte).
struct MobTarget {
  int32_t id = 0;              // the index, or a player's monster's id
  bool playerMonster = false;  // 54 only
  bool operator==(const MobTarget&) const = default;
};
struct AttackRequest {
  static constexpr int8_t PLAYER_MONSTER = -1;
  static constexpr size_t MAX_TARGETS = 10;
  std::vector<MobTarget> mobs;
  std::vector<int32_t> chars;
  int8_t dir = 1;
  // command: the request's command (54, -4, 67 or -60). Targets beyond MAX_TARGETS are read
  // and dropped.
  void read(myReader& r, int8_t command);
  void write(myWriter& w, int8_t command) const;
  bool operator==(const AttackRequest&) const = default;
};

}  // namespace kvo::messages
