#pragma once
// What happens in a fight once a request has passed its checks (CombatRoutes.cpp), and what
// the world's tick does on its own: blows on monsters and players, monsters dying, dropping
// owned items, fighting back and coming back, characters dying and reviving, KI coming back.
// Every change is told to the zone as it happens; the client's damage is never taken.
#include <cstdint>

#include "Player.h"
#include "Stats.h"
#include "Zone.h"
#include "world/formats/GameContent.h"

namespace kvo::server {

class World;
class Zone;

namespace combat {

inline constexpr int64_t MOB_ATTACK_EVERY_MS = 1500;
inline constexpr int64_t OWNED_MS = 8000;       // a drop is its killer's alone this long
inline constexpr int64_t DROP_LIFE_MS = 60000;  // then anyone's until it goes
inline constexpr int64_t REGEN_EVERY_MS = 2000;
inline constexpr int64_t REGEN_PERCENT = 2;     // of the full KI, each REGEN_EVERY_MS
inline constexpr int REACH_SLACK = 30;          // the last position report may trail an attack
inline constexpr int MOB_REACH_X = 70, MOB_REACH_Y = 60;  // a monster hits a character this near
inline constexpr int MOB_FORGET_X = 320;        // and forgets one that went this far
inline constexpr int64_t COOLDOWN_SLACK_MS = 100;  // requests travel; the client counts from its send

// The character's stats, from its power and its timed effects.
Stats statsOf(const CharacterRecord& c);
// The skill the character fights with for a template of its class (the template's first
// level), or null when its class has no such template.
const formats::SkillLevel* skillOf(const World& w, const CharacterRecord& c, int templateId);
const formats::SkillTemplate* skillTemplateOf(const World& w, const CharacterRecord& c, int templateId);

// One blow of a skill by a character: the skill's damage percent of the character's damage,
// within 10 % either way, doubled when critical.
struct Blow {
  int64_t damage = 0;
  bool critical = false;
};
Blow blowOf(World& w, const Stats& attacker, const formats::SkillLevel& skill);

// The blow lands on the monster of that index (alive, in the attacker's zone): it is hit or
// dies with its drop, it fights back the attacker, and the attacker gains power; with the
// anti-bot question open the attacker gains nothing and the monster drops nothing.
void hitMonster(World& w, Player& attacker, size_t mobIndex, const Blow& blow);
// An item falls within `spread` pixels of x for its owner, theirs alone for OWNED_MS and gone
// after DROP_LIFE_MS; gold comes in the drop table's amounts. The caller tells the zone.
const GroundItem& dropFor(World& w, Zone& zone, int16_t templateId, int16_t x, int16_t y, int32_t owner, int spread);
// Power and potential from a blow, and the level that may come with them.
void gainPower(World& w, Player& p, int64_t amount);
// The blow lands on another player of the zone; skillId is what the zone paints.
void hitPlayer(World& w, Player& attacker, Player& victim, int skillId, const Blow& blow);
// A buff skill on a player heals it by the blow's damage.
void healPlayer(World& w, Player& caster, Player& target, int skillId, const Blow& blow);

// HP 0: the character dies where it stands (-17 to it, -8 to the zone) and the monsters let
// it go.
void killPlayer(World& w, Player& p);
// A dead character stands up with full HP and KI: in place (84 to the zone) or at home (the
// map entry of its home map).
void revive(World& w, Player& p, bool inPlace);

// The character's fighting mode (`cTypePk`) becomes pkType, told to its zone (-30/35).
void setFightingMode(World& w, Player& p, int8_t pkType);

// The own values as they changed: HP (-30/5, and -30/9 to the zone), KI (-30/6), the bag
// (-36), the stats (-42).
void sendHp(World& w, Player& p);
void sendMp(World& w, Player& p);
void sendBag(World& w, Player& p);
// One bag slot's new quantity (-36 action 2; 0 empties it).
void sendBagSlot(Player& p, int index, int32_t quantity);
// The gold and gems (6).
void sendMoney(Player& p);
void sendStats(World& w, Player& p);

// The tick of one zone: monsters fight back and come back, drops lose their owner and go.
void stepZone(World& w, Zone& zone, int64_t now);
// The tick of one character: KI comes back a little every REGEN_EVERY_MS while alive.
void regenerate(World& w, Player& p, int64_t now);

}  // namespace combat
}  // namespace kvo::server
