/*
 * Runs each boss kind through a cycle of waiting, standing in a zone, lying beaten and leaving.
 * step drives it from the world's clock: it spawns what is due, lets a living boss chase or
 * strike, and removes a beaten one once its time is up. Players' blows arrive separately through
 * hit, for ids that inReach can pick, and hit calls beaten when the HP runs out. A kind's index in
 * the game content is also its index in schedule_ and fixes its char id, so the order of the kinds
 * must not change while the keeper lives.
 */
#include "Bosses.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "World.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Items.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

using namespace messages;

// What every notice of a boss starts with (five characters, then the boss's name).
const char* const NOTICE_PREFIX = "BOSS: ";
constexpr int DROP_SPREAD = 30;

ByteArray enterMessage(const formats::BossKind& kind, const Boss& b, LongWidth width) {
  CharacterEnter e;
  e.charId = b.id;
  e.record.clevel = 99;
  e.record.cTypePk = formats::PK_TUDO;
  e.record.cgender = 0;
  e.record.nClass = 0;
  e.record.head = kind.head;
  e.record.cName = kind.name;
  e.record.cHP = b.hp;
  e.record.cHPFull = b.maxHp;
  e.record.body = kind.body;
  e.record.leg = kind.leg;
  e.record.cx = b.x;
  e.record.cy = b.y;
  return encode(e, width);
}

bool within(int ax, int ay, int bx, int by, int dx, int dy) { return std::abs(ax - bx) <= dx && std::abs(ay - by) <= dy; }

// The painted blow and the HP it left, to the whole zone.
void tellBlow(World& w, Zone& zone, int32_t attacker, int32_t victim, int skillId, int64_t hpLeft, const combat::Blow& blow) {
  SkillOnChars painted{attacker, static_cast<uint8_t>(skillId), {victim}, CharHitResult{0, blow.damage, hpLeft == 0, blow.critical}};
  // Encoded anew for each player, because the last argument is true only for the attacker's own
  // client.
  for (Player* p : zone.players())
    p->peer->send(toClient::SKILL_ON_CHARS, encode(painted, w.longWidth(), p->character && p->character->id == attacker));
  zone.broadcastAll(toClient::CHAR_INJURED, encode(CharInjured{victim, hpLeft, blow.damage, blow.critical, -1}, w.longWidth()));
}

// Measures distance along x only, so height plays no part; on a tie the earlier player in the
// zone's list wins. Null when nobody alive is in range.
Player* nearestAlive(Zone& zone, const Boss& b, int rangeX) {
  Player* best = nullptr;
  for (Player* p : zone.players()) {
    if (!p->character || p->dead() || std::abs(p->x - b.x) > rangeX) continue;
    if (!best || std::abs(p->x - b.x) < std::abs(best->x - b.x)) best = p;
  }
  return best;
}

}  // namespace

BossKeeper::BossKeeper(const formats::GameContent& content, const formats::WorldData& world, const ServerConfig& config,
                       int64_t start)
    : content_(content), config_(config), schedule_(content.bosses.size()) {
  for (size_t k = 0; k < content.bosses.size(); ++k) {
    const auto& kind = content.bosses[k];
    for (int map : kind.maps)
      if (!world.map(map)) throw std::logic_error("boss " + kind.name + " names map " + std::to_string(map) + ", which the world lacks");
    // A configured time of 0 or more replaces the time of every kind; a negative one leaves the
    // kind's own seconds, so 90 gives start + 90000 ms.
    schedule_[k].dueAt = start + (config.bossFirstMs >= 0 ? config.bossFirstMs : int64_t{kind.firstSeconds} * 1000);
  }
}

int64_t BossKeeper::respawnMs(size_t kind) const {
  return config_.bossRespawnMs >= 0 ? config_.bossRespawnMs : int64_t{content_.bosses[kind].respawnSeconds} * 1000;
}

void BossKeeper::step(World& w, int64_t now) {
  for (size_t k = 0; k < schedule_.size(); ++k) {
    auto& s = schedule_[k];
    if (!s.out) {
      if (now >= s.dueAt) spawn(w, k, now);
      continue;
    }
    Zone* zone = w.zoneAt(s.mapId, s.zone);
    Boss* boss = zone ? zone->boss(idOf(k)) : nullptr;
    // The zone or its boss is gone. spawn leaves dueAt alone, so an unbeaten boss is due again at
    // the next step, while a beaten one still waits out its respawn time.
    if (!boss) {
      s.out = false;
      continue;
    }
    if (boss->alive()) {
      fight(w, *zone, *boss, now);
    } else if (now >= boss->goneAt) {
      // The leave notice reads the boss's id, so it goes out before the erase below removes the
      // boss.
      zone->broadcastAll(toClient::CHAR_LEAVE, characterLeaves(boss->id));
      auto& list = zone->bosses();
      list.erase(std::remove_if(list.begin(), list.end(), [&](const Boss& b) { return b.id == idOf(k); }), list.end());
      s.out = false;
    }
  }
}

void BossKeeper::spawn(World& w, size_t k, int64_t now) {
  const auto& kind = content_.bosses[k];
  auto& s = schedule_[k];
  const int mapId = kind.maps[s.nextMap % kind.maps.size()];
  // The kind's maps take turns: with three of them the index runs 0, 1, 2, 0.
  s.nextMap = (s.nextMap + 1) % kind.maps.size();
  Zone& zone = w.openZone(mapId, kind.zone);
  Boss b;
  b.kind = k;
  b.id = idOf(k);
  b.hp = b.maxHp = kind.hp;
  b.x = static_cast<int16_t>(zone.map().pxw() * 2 / 3);
  b.y = static_cast<int16_t>(zone.map().groundY());
  // The first blow waits a full attack interval, even if a player stands right beside the spot.
  b.nextAttack = now + ATTACK_EVERY_MS;
  zone.bosses().push_back(b);
  s.out = true;
  s.mapId = mapId;
  s.zone = kind.zone;
  zone.broadcastAll(toClient::CHAR_ENTER, enterMessage(kind, b, w.longWidth()));
  w.announce(NOTICE_PREFIX + kind.name + " vừa xuất hiện tại " + zone.map().name + " khu vực " + std::to_string(kind.zone));
  w.log().info("boss " + kind.name + " appears on map " + std::to_string(mapId) + " zone " + std::to_string(kind.zone));
}

void BossKeeper::fight(World& w, Zone& zone, Boss& b, int64_t now) {
  Player* target = zone.player(b.target);
  // A target is kept up to FORGET_X but a new one is sought only within SIGHT_X, so a player who
  // hits from 200 px away is chased although the boss would not have noticed them.
  if (!target || target->dead() || std::abs(target->x - b.x) > FORGET_X) {
    target = nearestAlive(zone, b, SIGHT_X);
    b.target = target ? target->character->id : Boss::NO_TARGET;
  }
  if (!target) return;
  // Out of reach, the boss only walks and the attack timer stays as it is, so a blow already due
  // lands on the first step within reach.
  if (!within(target->x, target->y, b.x, b.y, REACH_X, REACH_Y)) {
    if (now < b.nextStep) return;
    b.nextStep = now + STEP_EVERY_MS;
    // Moves at most STEP_PX and never past the target: 100 px away gives 24, 10 px away gives 10.
    // The height is taken from the target at once.
    const int step = std::clamp(target->x - b.x, -STEP_PX, STEP_PX);
    b.x = static_cast<int16_t>(std::clamp(b.x + step, 0, zone.map().pxw()));
    b.y = target->y;
    zone.broadcastAll(toClient::CHAR_MOVE, characterMoves(b.id, b.x, b.y));
    return;
  }
  if (now < b.nextAttack) return;
  b.nextAttack = now + ATTACK_EVERY_MS;
  const int64_t base = content_.bosses[b.kind].damage * config_.mobDamagePercent / 100;
  // A damage percent of 0 makes bosses harmless, though they still chase.
  if (base <= 0) return;
  // Damage 1000 at 50 percent gives a base of 500, and a roll of 95 makes it 475. Integer division
  // could turn a small base into 0, hence the floor of 1.
  combat::Blow blow{std::max<int64_t>(1, base * w.random(90, 110) / 100), false};
  auto& play = target->character->play;
  play.hp = std::max<int64_t>(0, play.hp - blow.damage);
  tellBlow(w, zone, b.id, target->character->id, 0, play.hp, blow);
  w.changed(*target);
  if (play.hp == 0) {
    combat::killPlayer(w, *target);
    b.target = Boss::NO_TARGET;
  }
}

void BossKeeper::sendTo(World& w, Player& p) {
  if (!p.zone) return;
  // A beaten boss still lying there is not shown to someone who arrives.
  for (const auto& b : p.zone->bosses())
    if (b.alive()) p.peer->send(toClient::CHAR_ENTER, enterMessage(w.content().bosses[b.kind], b, w.longWidth()));
}

std::vector<int32_t> BossKeeper::inReach(const Player& p, const std::vector<int32_t>& ids, const formats::SkillLevel& skill,
                                         size_t most) {
  std::vector<int32_t> hit;
  for (int32_t id : ids) {
    const Boss* b = id < 0 && p.zone ? p.zone->boss(id) : nullptr;
    // An id listed twice counts once, so one attack cannot strike the same boss twice.
    if (!b || !b->alive() || std::find(hit.begin(), hit.end(), id) != hit.end()) continue;
    if (!within(p.x, p.y, b->x, b->y, skill.dx + combat::REACH_SLACK, skill.dy + combat::REACH_SLACK)) continue;
    hit.push_back(id);
    if (hit.size() == most) break;
  }
  return hit;
}

// p must be in a zone and have a character. A boss that is already beaten ignores the blow, so its
// drops and announcement come only once.
void BossKeeper::hit(World& w, Player& p, int32_t bossId, int skillId, const combat::Blow& blow) {
  Zone& zone = *p.zone;
  Boss* b = zone.boss(bossId);
  if (!b || !b->alive()) return;
  // Power is gained only for HP really taken: a blow of 500 on a boss with 120 left earns for 120,
  // while the players are still shown 500.
  const int64_t dealt = std::min(blow.damage, b->hp);
  b->hp -= dealt;
  b->target = p.character->id;
  tellBlow(w, zone, p.character->id, b->id, skillId, b->hp, blow);
  combat::gainPower(w, p, dealt);
  if (!b->alive()) beaten(w, zone, *b, p);
  w.changed(p);
}

void BossKeeper::beaten(World& w, Zone& zone, Boss& b, Player& by) {
  const auto& kind = content_.bosses[b.kind];
  b.goneAt = w.now() + LIES_MS;
  b.target = Boss::NO_TARGET;
  zone.broadcastAll(toClient::CHAR_DIE, encode(Death{b.id, 0, b.x, b.y, {}}, true));
  for (int16_t templateId : kind.drops) {
    const GroundItem& g = combat::dropFor(w, zone, templateId, b.x, b.y, by.character->id, DROP_SPREAD);
    zone.broadcastAll(toClient::ITEM_PLACED, encode(GroundItemPlaced{g.id, g.templateId, g.x, g.y, g.owner, 0}));
  }
  // The respawn time counts from the beating, not from the leaving. If it is shorter than LIES_MS,
  // the kind still waits, because step spawns nothing while out is set.
  schedule_[b.kind].dueAt = w.now() + respawnMs(b.kind);
  w.announce(NOTICE_PREFIX + kind.name + " đã bị " + by.character->name + " tiêu diệt");
  w.log().info("boss " + kind.name + " beaten by " + by.character->name);
}

}  // namespace kvo::server
