/*
 * Holds the running game and drives it from two sides: onMessage() takes a request through
 * dispatch() and admit() to its route's handler, while tick() advances fights, effects, held
 * positions and saving. players_ owns each Player from connected() to disconnected(), and
 * bySerial_ and the zones refer to the same objects. A change of place runs through leaveMap(),
 * which writes the position back to the character record, and then joinZone(), which tells both
 * sides who is there.
 */
#include "World.h"

#include <algorithm>
#include <chrono>

#include "Bag.h"
#include "Combat.h"
#include "Quest.h"
#include "TimedItems.h"
#include "wire/messages/Fight.h"

namespace kvo::server {

namespace {

// For these commands the first payload byte is a sub-command, which is part of the route's key.
bool isContainer(int8_t command) {
  return command == cmd::SUB_COMMAND || command == cmd::NOT_LOGIN || command == cmd::NOT_MAP;
}

// A configured seed makes the random draws repeatable; 0 asks for a fresh one, joined from two
// reads of the random device.
uint64_t seedOf(const ServerConfig& config) {
  if (config.fightSeed != 0) return config.fightSeed;
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

// What a new character starts with: full HP and KI, some money, a few restoratives and what
// the configuration adds.
void beginPlay(CharacterRecord& c, const formats::GameContent& content, const ServerConfig& config) {
  static constexpr struct {
    int16_t templateId;
    int32_t quantity;
  } starting[] = {{8, 5}, {14, 5}, {12, 3}};
  auto& play = c.play;
  const Stats s = combat::statsOf(c);
  play.begun = true;
  play.hp = s.hpFull;
  play.mp = s.mpFull;
  play.gold = config.startingGold;
  play.gems = 10;
  play.bag.assign(CharacterPlay::BAG_SLOTS, BagItem{});
  play.task = {0, 0, 0};  // the first quest from its first step
  const auto& classes = content.classes;
  // The gender picks the class. The cast makes a negative value huge, so one comparison covers
  // both ends; outside the list, skill and keys stay as they were.
  if (static_cast<size_t>(c.gender) < classes.size()) {
    const auto& skills = classes[static_cast<size_t>(c.gender)].skills;
    if (!skills.empty()) play.skill = skills.front().id;
    // The class's skills on the slots of the keys 7, 9 and 0: the digits a keyboard selects
    // skills with while the number pad does not move the character.
    static constexpr size_t DEFAULT_KEY_SLOTS[] = {6, 8, 9};
    play.keySkills.assign(CharacterPlay::KEY_SLOTS, -1);
    // Of four skills the first three get slots 6, 8 and 9 and the fourth gets no key; unused slots
    // stay -1.
    for (size_t i = 0; i < skills.size() && i < std::size(DEFAULT_KEY_SLOTS); ++i)
      play.keySkills[DEFAULT_KEY_SLOTS[i]] = skills[i].id;
  }
  for (const auto& item : starting)
    if (content.isItem(item.templateId)) addToBag(play.bag, item.templateId, item.quantity, content);
  for (const auto& item : config.startingItems)
    if (content.isItem(item.templateId)) addToBag(play.bag, item.templateId, item.quantity, content);
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here: world_
// and content_ have to precede data_ and bosses_, and clock_ its two calls.
World::World(const ServerConfig& config, const ServerLog& log, AccountBackend& accounts, std::function<int64_t()> clock)
    : config_(config),
      log_(log),
      accounts_(accounts),
      clock_(std::move(clock)),
      world_(formats::WorldData::builtin()),
      content_(formats::GameContent::builtin()),
      data_(world_, content_),
      routes_(RouteTable::all()),
      zoneCount_(world_.zoneCount()),
      width_(messages::longWidth(config.longAsInt)),
      queue_(config.loginQueueSeconds),
      throttle_(config.loginThrottle),
      decoy_(PasswordHash::make("", config.pbkdf2Iterations)),
      random_(seedOf(config)),
      antiBot_(config),
      bosses_(content_, world_, config, clock_()),
      lastSave_(clock_()) {
  // A control plane without a service is set up from the start, so voice_ can be used without a
  // null check.
  attachVoice(nullptr);
}

// Replaces the whole control plane, so what the earlier one knew is gone. The callback keeps a
// pointer to this World, which must therefore not move.
void World::attachVoice(VoiceRoomService* service) {
  voice_ = std::make_unique<VoiceControl>(service, log_, [this](int32_t charId, const ByteArray& p) { sendVoice(charId, p); });
}

// The receiver is looked up at sending time; when the character is no longer in the game the
// payload is dropped.
void World::sendVoice(int32_t charId, const ByteArray& payload) {
  for (const auto& [peer, player] : players_) {
    if (player->stage == Stage::InGame && player->character && player->character->id == charId) {
      player->peer->send(cmd::VOICE, payload);
      return;
    }
  }
}

void World::connected(Peer& peer) {
  auto player = std::make_unique<Player>();
  player->peer = &peer;
  // Later work can keep the serial instead of a pointer: player() then gives null once the
  // connection is gone, even if a new Peer has the same address.
  player->serial = nextSerial_++;
  bySerial_[player->serial] = player.get();
  players_[&peer] = std::move(player);
}

bool World::hasLoggedIn(const Peer& peer) const {
  const auto found = players_.find(&peer);
  return found != players_.end() && found->second->stage != Stage::Fresh;
}

void World::disconnected(Peer& peer) {
  const auto found = players_.find(&peer);
  if (found == players_.end()) return;
  // leaveMap() still needs the character, and the calls after it the Player, so the erase that
  // frees it comes last.
  leaveMap(*found->second);
  if (found->second->character) voice_->playerGone(found->second->character->id);
  bySerial_.erase(found->second->serial);
  antiBot_.gone(*found->second);
  players_.erase(found);
}

void World::onMessage(Peer& peer, int8_t command, const ByteArray& payload) {
  const auto found = players_.find(&peer);
  if (found == players_.end()) return;
  Player& p = *found->second;
  int sub = Route::NO_SUB;
  myReader in(payload);
  try {
    // Read inside the try, so a container command with an empty payload is dropped as too short.
    if (isContainer(command)) sub = in.readUnsignedByte();
    dispatch(p, command, sub, in);
  } catch (const StreamError& e) {
    peer.drop("payload of " + describeRequest(command, sub) + " too short (" + std::to_string(payload.size()) + " bytes)");
  } catch (const std::exception& e) {
    // The full reason goes to the log only; the connection is dropped with a general one.
    log_.error("handling " + describeRequest(command, sub) + " for " + peer.label() + ": " + e.what());
    peer.drop("server error");
  }
}

void World::dispatch(Player& p, int8_t command, int sub, myReader& in) {
  const Route* route = routes_.find(command, sub);
  if (!route) {
    // After login an unknown request is logged once per player and kind and otherwise ignored. The
    // key joins both numbers: command -30 with sub 5 gives -29995.
    if (p.stage == Stage::Fresh)
      p.peer->drop(describeRequest(command, sub) + " before login");
    else if (p.unknownLogged.insert(command * 1000 + sub).second)
      log_.debug(p.peer->label() + ": " + describeRequest(command, sub) + " not handled, ignored");
    return;
  }
  // Stages are ordered, so a route open to an earlier stage stays open in the later ones.
  if (p.stage < route->stage) {
    p.peer->drop(describeRequest(command, sub) + (p.stage == Stage::Fresh ? " before login" : " before entering a map"));
    return;
  }
  // A refused request reaches neither the anti-bot check nor the handler.
  if (!admit(p, *route)) return;
  antiBot_.request(p, command, now());
  route->handler(*this, p, in);
}

// Each kind of request has its own bucket. A refused one, chat aside, also spends a token of
// patience, so a short burst is merely ignored and only a lasting excess drops the connection.
bool World::admit(Player& p, const Route& route) {
  if (route.kind == RequestKind::Move) return true;  // held back by reportPosition instead
  RequestLimits& limits = p.limits;
  const int64_t now = clock_();
  if (limits.bucket(route.kind).take(now)) {
    // An accepted line arms the notice again, so each run of refused lines is answered once.
    if (route.kind == RequestKind::Chat) limits.chatNoticeSent = false;
    return true;
  }
  if (route.kind == RequestKind::Chat) {
    // A refused line costs no fan-out; a backlog of them after a stall is no reason to go.
    if (!limits.chatNoticeSent) info(p, "Bạn nói nhanh quá, hãy chờ một chút");
    limits.chatNoticeSent = true;
  } else if (!limits.patience.take(now)) {
    p.peer->drop("keeps asking faster than its limits allow");
  }
  return false;
}

// Sends the position now or notes that one is owed. The coordinates are not queued: five moves
// made while held go out as one, with the latest position.
void World::reportPosition(Player& p) {
  if (p.limits.moves.take(clock_())) {
    p.moveHeld = false;
    p.zone->broadcast(p, toClient::CHAR_MOVE, characterMoves(p.character->id, p.x, p.y), false);
  } else if (!p.moveHeld) {
    p.moveHeld = true;
    heldMoves_.push_back(&p);
  }
}

// Goes through the owed positions and closes the gaps in place. moveHeld is still set when
// reportPosition() is called here, so that call cannot append to the list being walked.
void World::sendHeldMoves(int64_t now) {
  size_t kept = 0;
  for (Player* p : heldMoves_) {
    // A newer move may already have gone out and cleared the flag; its entry is simply left out.
    if (!p->moveHeld) continue;
    if (p->limits.moves.ready(now))
      reportPosition(*p);
    else
      heldMoves_[kept++] = p;
  }
  heldMoves_.resize(kept);
}

void World::tick(int64_t now) {
  asAnswers([&] {
    while (!held_.empty() && held_.begin()->first <= now) {
      // held_ is sorted by due time. The entry is taken out before its function runs, so the
      // function may call runAt() itself.
      auto fn = std::move(held_.begin()->second);
      held_.erase(held_.begin());
      fn();
    }
    voice_->poll();
  });
  queue_.prune(now);
  for (auto& [key, zone] : zones_) combat::stepZone(*this, *zone, now);
  bosses_.step(*this, now);
  for (auto& [peer, player] : players_) {
    if (player->stage != Stage::InGame) continue;
    if (player->zone) {
      combat::regenerate(*this, *player, now);
      timed::step(*this, *player, now);
    }
    // Outside the zone check, so it also runs for a player who is between two maps.
    antiBot_.tick(*this, *player, now);
  }
  sendHeldMoves(now);
  if (now - lastSave_ >= SAVE_EVERY_MS) {
    accounts().saveChanged();
    throttle_.prune(now);
    lastSave_ = now;
  }
}

size_t World::finishCompletions() {
  return asAnswers([this] { return accounts_.completions().runPending(); });
}

// Work already due runs inside this call, so a caller must be ready for fn to have finished when
// runAt() returns.
void World::runAt(int64_t at, std::function<void()> fn) {
  if (at <= now())
    fn();
  else
    held_.emplace(at, std::move(fn));
}

// ---- players ----------------------------------------------------------------------------

Player* World::player(uint64_t serial) {
  const auto found = bySerial_.find(serial);
  return found == bySerial_.end() ? nullptr : found->second;
}

// Accounts are compared by address, so this relies on both sides using the same Account object.
Player* World::onlineWith(const Account& account) {
  for (auto& [peer, player] : players_)
    if (player->account == &account) return player.get();
  return nullptr;
}

// leaveMap() comes first because it writes to the character. Clearing the account here means
// onlineWith() no longer finds this player, without waiting for disconnected().
void World::kick(Player& p, const std::string& reason) {
  leaveMap(p);
  p.account = nullptr;
  p.character = nullptr;
  p.stage = Stage::Fresh;
  p.peer->drop(reason);
}

void World::enterWorld(Player& p, CharacterRecord& c) {
  p.character = &c;
  p.stage = Stage::InGame;
  // Clears the effect timer too, which timed::sendAll() sets again below.
  p.fight = {};
  // Has to come before the check for death, which reads the HP set here.
  if (!c.play.begun) beginPlay(c, content_, config_);
  if (c.play.hp <= 0) {
    // Saved dead: the character wakes up at home.
    const Stats s = combat::statsOf(c);
    c.play.hp = s.hpFull;
    c.play.mp = s.mpFull;
    const auto& home = *world_.map(world_.homeMap(c.gender));
    c.mapId = home.id;
    c.x = static_cast<int16_t>(home.pxw() / 2);
    c.y = static_cast<int16_t>(home.groundY());
  }
  accounts().characterChanged(c.id);
  if (!p.tileSetsSent) {
    p.peer->send(toClient::TILE_SETS, data_.tileSets());
    p.tileSetsSent = true;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  p.peer->send(cmd::SUB_COMMAND, ownCharacter(c, content_, seconds.count()));
  p.peer->send(toClient::OWN_STATS, ownStats(c, width_));
  sendSkillKeys(p);
  quest::send(*this, p);
  timed::sendAll(*this, p);
  const auto* map = world_.map(c.mapId);
  // A saved map that the world data does not have is replaced by the home map; placeOnMap() then
  // fits the old coordinates into it.
  if (!map) map = world_.map(world_.homeMap(c.gender));
  log_.info(p.peer->label() + ": " + c.name + " enters map " + std::to_string(map->id));
  placeOnMap(p, map->id, c.x, c.y, 0);
  antiBot_.entered(*this, p);
}

// ---- maps and zones ---------------------------------------------------------------------

size_t World::playersIn(int mapId, int zone) const {
  const auto found = zones_.find({mapId, zone});
  return found == zones_.end() ? 0 : found->second->playerCount();
}

Zone* World::zoneAt(int mapId, int number) {
  const auto found = zones_.find({mapId, number});
  return found == zones_.end() ? nullptr : found->second.get();
}

// Creates the zone on first use. The map must exist, since the result of its lookup is used
// unchecked.
Zone& World::openZone(int mapId, int number) {
  auto& zone = zones_[{mapId, number}];
  if (!zone) zone = std::make_unique<Zone>(*world_.map(mapId), number, content_);
  return *zone;
}

// The keys sort by map and then number, so one walk covers the map's zones. With a base count of 3
// and the highest occupied zone 6 the answer is 7; empty extra zones do not raise it.
int World::zonesOf(int mapId) const {
  int count = zoneCount_;
  for (auto it = zones_.lower_bound({mapId, 0}); it != zones_.end() && it->first.first == mapId; ++it)
    if (it->second->playerCount() > 0) count = std::max(count, it->first.second + 1);
  return count;
}

bool World::hasRoom(int mapId, int zone) const {
  return playersIn(mapId, zone) < static_cast<size_t>(config_.zoneCapacity);
}

// Tries the preferred zone, then the lowest with room, then a new one: with zones 0 to 2 full it
// returns 3, which openZone() creates. At MAX_ZONES it returns the least crowded, although that
// one is full.
int World::pickZone(int mapId, int preferred) const {
  const int zones = zonesOf(mapId);
  if (preferred >= 0 && preferred < zones && hasRoom(mapId, preferred)) return preferred;
  int emptiest = 0;
  for (int z = 0; z < zones; ++z) {
    if (hasRoom(mapId, z)) return z;
    if (playersIn(mapId, z) < playersIn(mapId, emptiest)) emptiest = z;
  }
  return zones < MAX_ZONES ? zones : emptiest;
}

// Takes the least crowded zone, the lowest number on a tie, then a new one; -1 means there is
// nowhere to go.
int World::otherZoneWithRoom(int mapId, int current) const {
  const int zones = zonesOf(mapId);
  int best = -1;
  for (int z = 0; z < zones; ++z)
    if (z != current && hasRoom(mapId, z) && (best < 0 || playersIn(mapId, z) < playersIn(mapId, best))) best = z;
  if (best < 0 && zones < MAX_ZONES) best = zones;
  return best;
}

void World::leaveMap(Player& p) {
  // Kept in a local because the zone is still needed after the player has left it.
  Zone* zone = p.zone;
  if (!zone) return;
  zone->leave(p);
  zone->broadcast(p, toClient::CHAR_LEAVE, characterLeaves(p.character->id), false);
  voice_->playerMoved(p.character->id);
  if (p.moveHeld) {
    // A position still owed belongs to the zone just left and must not be broadcast in the next
    // one.
    p.moveHeld = false;
    heldMoves_.erase(std::remove(heldMoves_.begin(), heldMoves_.end(), &p), heldMoves_.end());
  }
  p.character->mapId = zone->map().id;
  p.character->x = p.x;
  p.character->y = p.y;
  accounts().characterChanged(p.character->id);
  p.menu = {};
  p.wheelOpen = false;
}

// p.x and p.y must be set before this. The client gets the map first and the others on it next,
// and only then do those others hear of the newcomer.
void World::joinZone(Player& p, Zone& zone) {
  p.peer->send(toClient::MAP_ENTRY, mapEntry(zone, p.x, p.y, width_));
  zone.join(p);
  sendOthersInZone(p);
  zone.broadcast(p, toClient::CHAR_ENTER, characterEnters({p.character, p.x, p.y}, width_), false);
}

void World::sendOthersInZone(Player& p) {
  for (const Player* other : p.zone->players())
    if (other != &p)
      p.peer->send(toClient::CHAR_ENTER, characterEnters({other->character, other->x, other->y}, width_));
  BossKeeper::sendTo(*this, p);
}

void World::placeOnMap(Player& p, int mapId, int16_t x, int16_t y, int preferredZone) {
  // Must come before the new position is set: it saves p.x and p.y under the old map.
  leaveMap(p);
  const auto& map = *world_.map(mapId);
  p.x = static_cast<int16_t>(std::clamp<int>(x, 0, map.pxw()));
  p.y = static_cast<int16_t>(std::clamp<int>(y, 0, map.groundY()));
  joinZone(p, openZone(mapId, pickZone(mapId, preferredZone)));
  quest::sendProgress(*this, p);
}

// Unlike placeOnMap() it takes the zone as given, so the caller has to check the number and the
// room. The player must be on a map.
void World::changeZone(Player& p, int zone) {
  const int mapId = p.zone->map().id;
  const int16_t x = p.x, y = p.y;
  leaveMap(p);
  p.x = x;
  p.y = y;
  joinZone(p, openZone(mapId, zone));
  quest::sendProgress(*this, p);
}

void World::sendSkillKeys(Player& p) {
  namespace sub = toClient::subCommand;
  const auto& play = p.character->play;
  if (play.keySkills.empty()) {
    // None kept yet: the client fills its slots with its own defaults and sends them back.
    for (const char* name : {"KSkill", "OSkill"})
      p.peer->send(cmd::SUB_COMMAND, messages::encodeSub(sub::SKILL_KEYS_BY_NAME, messages::NamedSkillKeys{name, {}}));
  } else {
    messages::SkillKeys keys;
    keys.keys.assign(play.keySkills.begin(), play.keySkills.end());
    // Brings the list to the fixed length of the message, padding with -1 or cutting the end.
    keys.keys.resize(messages::SkillKeys::FROM_SERVER, -1);
    p.peer->send(toClient::SKILL_KEYS, messages::encode(keys, messages::SkillKeys::FROM_SERVER));
  }
  messages::NamedSkillKeys current{"CSkill", {}};
  if (play.skill >= 0) current.keys.push_back(play.skill);
  p.peer->send(cmd::SUB_COMMAND, messages::encodeSub(sub::SKILL_KEYS_BY_NAME, current));
}

// ---- helpers ----------------------------------------------------------------------------

Player* World::playing(int32_t charId) {
  for (auto& [peer, player] : players_)
    if (player->zone && player->character && player->character->id == charId) return player.get();
  return nullptr;
}

// fn must not add or remove connections, since the loop walks players_ itself.
void World::forEachPlaying(const std::function<void(Player&)>& fn) {
  for (auto& [peer, player] : players_)
    if (player->zone && player->character) fn(*player);
}

void World::changed(const Player& p) {
  if (p.character) accounts().characterChanged(p.character->id);
}

int64_t World::random(int64_t lo, int64_t hi) {
  // Both ends are included. An empty or reversed range gives lo without a draw, as the
  // distribution requires lo <= hi.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int64_t>(lo, hi)(random_);
}

void World::info(Player& p, const std::string& line) { p.peer->send(toClient::INFO, text(line)); }
void World::alert(Player& p, const std::string& line) { p.peer->send(toClient::ALERT, text(line)); }

void World::announce(const std::string& line) {
  const ByteArray payload = text(line);
  for (auto& [peer, player] : players_)
    if (player->stage == Stage::InGame) player->peer->send(toClient::VIP_CHAT, payload);
}

}  // namespace kvo::server
