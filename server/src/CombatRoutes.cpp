// Fighting requests: the four attacks (on monsters, players and bosses, Bosses.h), the selected skill, the skill shortcuts and the two
// ways back from death. Every attack is checked here against the world as the server knows
// it (the attacker alive with its own selected skill, the skill's mana and cool-down, each
// target alive, in the attacker's zone and within the skill's reach); what fails changes
// nothing and tells no one else. Combat.cpp carries out what passes.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "Combat.h"
#include "World.h"
#include "wire/messages/Fight.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

using messages::AttackRequest;

constexpr int32_t REVIVE_IN_PLACE_GEMS = 1;
constexpr int8_t SKILL_ATTACK = 1, SKILL_BUFF = 2;

bool inReach(const Player& p, int x, int y, const formats::SkillLevel& skill) {
  return std::abs(p.x - x) <= skill.dx + combat::REACH_SLACK && std::abs(p.y - y) <= skill.dy + combat::REACH_SLACK;
}

formats::Fighter fighterOf(const Player& p) {
  formats::Fighter f;
  f.charId = p.character->id;
  f.cTypePk = p.character->play.pkType;
  return f;
}

// The selected skill when the attacker may use it now: alive, the skill its class's, its
// cool-down over and its mana there. A refusal for want of mana is told to the attacker.
struct Ready {
  const formats::SkillTemplate* tmpl = nullptr;
  const formats::SkillLevel* level = nullptr;
  int64_t mana = 0;
};
std::optional<Ready> readySkill(World& w, Player& p) {
  if (p.dead()) return {};
  const auto& c = *p.character;
  Ready r;
  r.tmpl = combat::skillTemplateOf(w, c, c.play.skill);
  r.level = combat::skillOf(w, c, c.play.skill);
  if (!r.tmpl || !r.level) return {};
  const auto last = p.fight.lastUse.find(r.tmpl->id);
  if (last != p.fight.lastUse.end() && w.now() - last->second < r.level->coolDown - combat::COOLDOWN_SLACK_MS) return {};
  r.mana = formats::manaNeed(r.tmpl->manaUseType, r.level->manaUse, combat::statsOf(c).mpFull);
  if (c.play.mp < r.mana) {
    w.info(p, "Không đủ KI để sử dụng");
    return {};
  }
  return r;
}

// Mana and cool-down are paid once per request that hits something.
void pay(World& w, Player& p, const Ready& r) {
  p.character->play.mp -= r.mana;
  p.fight.lastUse[r.tmpl->id] = w.now();
  if (r.mana > 0) combat::sendMp(w, p);
}

// The monsters of the request that the skill reaches, at most its target count, each once.
std::vector<size_t> monstersHit(const Player& p, const AttackRequest& request, const formats::SkillLevel& skill) {
  std::vector<size_t> hit;
  const auto& mobs = p.zone->monsters();
  const size_t most = static_cast<size_t>(std::max<int>(1, skill.maxFight));
  for (const auto& target : request.mobs) {
    if (target.playerMonster || target.id < 0 || static_cast<size_t>(target.id) >= mobs.size()) continue;
    const auto index = static_cast<size_t>(target.id);
    const auto& m = mobs[index];
    if (!m.alive() || !inReach(p, m.x, m.y, skill) || std::find(hit.begin(), hit.end(), index) != hit.end()) continue;
    hit.push_back(index);
    if (hit.size() == most) break;
  }
  return hit;
}

// The characters of the request the skill may touch: in the zone, alive, in reach, and for
// an attack ones the fighting rule lets the attacker attack.
std::vector<Player*> playersHit(World& w, Player& p, const AttackRequest& request, const Ready& r) {
  std::vector<Player*> hit;
  const auto kind = w.worldData().mapKind(p.zone->map().id);
  const size_t most = static_cast<size_t>(std::max<int>(1, r.level->maxFight));
  for (int32_t id : request.chars) {
    Player* other = id < 0 ? nullptr : p.zone->player(id);
    if (!other || other->dead() || !inReach(p, other->x, other->y, *r.level)) continue;
    if (r.tmpl->type == SKILL_ATTACK && !formats::canAttackPlayer(fighterOf(p), fighterOf(*other), kind)) continue;
    if (std::find(hit.begin(), hit.end(), other) != hit.end()) continue;
    hit.push_back(other);
    if (hit.size() == most) break;
  }
  return hit;
}

void attack(World& w, Player& p, myReader& in, int8_t command) {
  AttackRequest request;
  request.read(in, command);
  const auto ready = readySkill(w, p);
  if (!ready || (ready->tmpl->type != SKILL_ATTACK && ready->tmpl->type != SKILL_BUFF)) return;
  const auto mobs = ready->tmpl->type == SKILL_ATTACK ? monstersHit(p, request, *ready->level) : std::vector<size_t>{};
  const auto players = playersHit(w, p, request, *ready);
  const auto bosses = ready->tmpl->type == SKILL_ATTACK
                          ? BossKeeper::inReach(p, request.chars, *ready->level, static_cast<size_t>(std::max<int>(1, ready->level->maxFight)))
                          : std::vector<int32_t>{};
  if (mobs.empty() && players.empty() && bosses.empty()) return;
  pay(w, p, *ready);
  const int skillId = ready->level->id;
  const Stats stats = combat::statsOf(*p.character);
  if (!mobs.empty()) {
    messages::SkillOnMobs painted{p.character->id, static_cast<uint8_t>(skillId), {}};
    for (size_t i : mobs) painted.mobs.push_back(static_cast<uint8_t>(i));
    p.zone->broadcast(p, toClient::SKILL_USE, messages::encode(painted), false);
    for (size_t i : mobs) combat::hitMonster(w, p, i, combat::blowOf(w, stats, *ready->level));
  }
  for (int32_t boss : bosses) w.bosses().hit(w, p, boss, skillId, combat::blowOf(w, stats, *ready->level));
  for (Player* victim : players) {
    // A monster's death may have moved nobody; a victim's death ends nothing for the others.
    if (victim->zone != p.zone || victim->dead()) continue;
    const auto blow = combat::blowOf(w, stats, *ready->level);
    if (ready->tmpl->type == SKILL_BUFF) combat::healPlayer(w, p, *victim, skillId, blow);
    else combat::hitPlayer(w, p, *victim, skillId, blow);
  }
}

void onAttackMobs(World& w, Player& p, myReader& in) { attack(w, p, in, toServer::ATTACK_MOBS); }
void onAttackMobsAndChars(World& w, Player& p, myReader& in) { attack(w, p, in, toServer::ATTACK_MOBS_AND_CHARS); }
void onAttackMobsAndChars2(World& w, Player& p, myReader& in) { attack(w, p, in, toServer::ATTACK_MOBS_AND_CHARS_2); }
void onAttackChars(World& w, Player& p, myReader& in) { attack(w, p, in, toServer::ATTACK_CHARS); }

void onSelectSkill(World& w, Player& p, myReader& in) {
  const int16_t templateId = in.readShort();
  if (!combat::skillOf(w, *p.character, templateId)) return;
  p.character->play.skill = static_cast<int8_t>(templateId);
  w.changed(p);
}

// The shortcut slots as the client keeps them; a template the class lacks becomes an empty
// slot.
void onSkillKeys(World& w, Player& p, myReader& in) {
  messages::SkillKeys keys;
  keys.read(in, messages::SkillKeys::FROM_CLIENT);
  if (keys.keys.empty()) return;
  auto& kept = p.character->play.keySkills;
  kept.clear();
  for (int8_t k : keys.keys) kept.push_back(k >= 0 && combat::skillOf(w, *p.character, k) ? k : int8_t{-1});
  kept.resize(CharacterPlay::KEY_SLOTS, -1);
  w.changed(p);
}

void onReturnTown(World& w, Player& p, myReader&) {
  if (p.dead()) combat::revive(w, p, false);
}

void onWakeUp(World& w, Player& p, myReader&) {
  if (!p.dead()) return;
  auto& gems = p.character->play.gems;
  if (gems < REVIVE_IN_PLACE_GEMS) {
    w.info(p, "Bạn cần " + std::to_string(REVIVE_IN_PLACE_GEMS) + " ngọc để hồi sinh tại chỗ");
    return;
  }
  gems -= REVIVE_IN_PLACE_GEMS;
  combat::revive(w, p, true);
}

}  // namespace

void addCombatRoutes(RouteTable& t) {
  t.add({toServer::ATTACK_MOBS, Route::NO_SUB, Stage::InGame, &onAttackMobs});
  t.add({toServer::ATTACK_MOBS_AND_CHARS, Route::NO_SUB, Stage::InGame, &onAttackMobsAndChars});
  t.add({toServer::ATTACK_MOBS_AND_CHARS_2, Route::NO_SUB, Stage::InGame, &onAttackMobsAndChars2});
  t.add({toServer::ATTACK_CHARS, Route::NO_SUB, Stage::InGame, &onAttackChars});
  t.add({toServer::SELECT_SKILL, Route::NO_SUB, Stage::InGame, &onSelectSkill});
  t.add({toServer::SKILL_KEYS, Route::NO_SUB, Stage::InGame, &onSkillKeys});
  t.add({toServer::RETURN_TOWN, Route::NO_SUB, Stage::InGame, &onReturnTown});
  t.add({toServer::WAKE_UP, Route::NO_SUB, Stage::InGame, &onWakeUp});
}

}  // namespace kvo::server
