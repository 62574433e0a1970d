#include "World.h"

#include <algorithm>
#include <chrono>

#include "NameRules.h"
#include "wire/messages/Login.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr size_t MAX_CHAT_CHARACTERS = 200;
constexpr int ARRIVAL_BESIDE_NPC = 40;
constexpr int EXIT_SLACK = 24;  // a position report may lag a step behind

bool isContainer(int8_t command) {
  return command == cmd::SUB_COMMAND || command == cmd::NOT_LOGIN || command == cmd::NOT_MAP;
}

int keyOf(int8_t command, int sub) { return command * 1000 + sub; }
constexpr int NO_SUB = 999;

std::string describe(int8_t command, int sub) {
  return "command " + std::to_string(command) + (sub == NO_SUB ? std::string() : "/" + std::to_string(sub));
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

World::World(const ServerConfig& config, const ServerLog& log, AccountStore& accounts, std::function<int64_t()> clock)
    : config_(config),
      log_(log),
      accounts_(accounts),
      clock_(std::move(clock)),
      world_(formats::WorldData::builtin()),
      content_(formats::GameContent::builtin()),
      data_(world_, content_),
      zoneCount_(world_.zoneCount()),
      width_(messages::longWidth(config.longAsInt)) {}

const std::map<int, World::Route>& World::routes() {
  static const std::map<int, Route> table = {
      {keyOf(cmd::NOT_LOGIN, toServer::notLogin::LOGIN), {&World::onLogin, Stage::Fresh}},
      {keyOf(cmd::NOT_LOGIN, toServer::notLogin::REGISTER), {&World::onRegister, Stage::Fresh}},
      {keyOf(cmd::NOT_LOGIN, toServer::notLogin::CLIENT_TYPE), {&World::onClientType, Stage::Fresh}},
      {keyOf(cmd::NOT_LOGIN, toServer::notLogin::PING), {&World::onPing, Stage::Fresh}},
      {keyOf(toServer::GUEST_LOGIN, NO_SUB), {&World::onGuest, Stage::Fresh}},
      {keyOf(toServer::UPDATE_DATA, NO_SUB), {&World::onGameData, Stage::Fresh}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::MAP_TEMPLATES), {&World::onMapTemplates, Stage::Fresh}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::SKILL_TEMPLATES), {&World::onSkills, Stage::Fresh}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::ITEM_DATA), {&World::onItems, Stage::Fresh}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::CREATE_CHAR), {&World::onCreateCharacter, Stage::LoggedIn}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::CLIENT_OK), {&World::onClientOk, Stage::LoggedIn}},
      {keyOf(toServer::FINISH_UPDATE, NO_SUB), {&World::onChooseCharacter, Stage::LoggedIn}},
      {keyOf(toServer::CHAR_MOVE, NO_SUB), {&World::onMove, Stage::InGame}},
      {keyOf(toServer::CHANGE_MAP, NO_SUB), {&World::onChangeMap, Stage::InGame}},
      {keyOf(toServer::CHANGE_ZONE, NO_SUB), {&World::onChangeZone, Stage::InGame}},
      {keyOf(cmd::NOT_MAP, toServer::notMap::MAP_GRID), {&World::onMapGrid, Stage::InGame}},
      {keyOf(toServer::OPEN_ZONE_LIST, NO_SUB), {&World::onZoneList, Stage::InGame}},
      {keyOf(toServer::CHAT, NO_SUB), {&World::onChat, Stage::InGame}},
      {keyOf(toServer::OPEN_MENU, NO_SUB), {&World::onOpenMenu, Stage::InGame}},
      {keyOf(toServer::CONFIRM_MENU, NO_SUB), {&World::onConfirmMenu, Stage::InGame}},
      // Sent by the client as a matter of course; nothing to answer yet.
      {keyOf(toServer::FINISH_LOAD_MAP, NO_SUB), {&World::onIgnored, Stage::InGame}},
  };
  return table;
}

void World::connected(Peer& peer) {
  auto player = std::make_unique<Player>();
  player->peer = &peer;
  players_[&peer] = std::move(player);
}

void World::disconnected(Peer& peer) {
  const auto found = players_.find(&peer);
  if (found == players_.end()) return;
  leaveMap(*found->second);
  players_.erase(found);
}

void World::onMessage(Peer& peer, int8_t command, const ByteArray& payload) {
  const auto found = players_.find(&peer);
  if (found == players_.end()) return;
  Player& p = *found->second;
  int sub = NO_SUB;
  myReader in(payload);
  try {
    if (isContainer(command)) sub = in.readUnsignedByte();
    dispatch(p, command, sub, in);
  } catch (const StreamError& e) {
    peer.drop("payload of " + describe(command, sub) + " too short (" + std::to_string(payload.size()) + " bytes)");
  } catch (const std::exception& e) {
    log_.error("handling " + describe(command, sub) + " for " + peer.label() + ": " + e.what());
    peer.drop("server error");
  }
}

void World::dispatch(Player& p, int8_t command, int sub, myReader& in) {
  const int key = keyOf(command, sub);
  const auto found = routes().find(key);
  if (found == routes().end()) {
    if (p.stage == Stage::Fresh) {
      p.peer->drop(describe(command, sub) + " before login");
    } else if (p.unknownLogged.insert(key).second) {
      log_.debug(p.peer->label() + ": " + describe(command, sub) + " not handled, ignored");
    }
    return;
  }
  const Route& route = found->second;
  if (p.stage < route.minStage) {
    p.peer->drop(describe(command, sub) + (p.stage == Stage::Fresh ? " before login" : " before entering a map"));
    return;
  }
  (this->*route.handler)(p, in);
}

// ---- login phase -------------------------------------------------------------------------

void World::onPing(Player& p, myReader&) { p.peer->send(cmd::NOT_LOGIN, pong()); }

void World::onClientType(Player& p, myReader&) {
  // The client's screen and platform details are not needed; answer with the server list.
  const std::string list = "Kovara:" + config_.publicHost + ":" + std::to_string(config_.tcpPort) + ":0,0,0";
  p.peer->send(cmd::NOT_LOGIN, serverList(list));
}

bool World::waitInQueue(Player& p, const std::string& user) {
  if (config_.loginQueueSeconds <= 0) return false;
  const int64_t now = clock_();
  std::string key(user);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto [it, fresh] = queue_.try_emplace(key, now + config_.loginQueueSeconds * 1000LL);
  // An entry from long ago starts a new wait.
  if (!fresh && now > it->second + 60000) it->second = now + config_.loginQueueSeconds * 1000LL, fresh = true;
  const int64_t left = it->second - now;
  if (left <= 250) {
    queue_.erase(it);
    return false;
  }
  const int seconds = static_cast<int>((left + 999) / 1000);
  log_.info(p.peer->label() + ": login of " + user + " queued for " + std::to_string(seconds) + " s");
  p.peer->send(toClient::LOGIN_QUEUE, loginQueue(seconds));
  return true;
}

void World::onLogin(Player& p, myReader& in) {
  messages::LoginRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  const std::string& pass = request.pass;
  const int8_t type = request.type;
  if (user.empty() || user.size() > MAX_ACCOUNT_NAME_BYTES || pass.size() > MAX_PASSWORD_BYTES) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed("Bạn chưa nhập tài khoản hoặc mật khẩu"));
    return;
  }
  Account* account = accounts_.find(user);
  const bool ok = account && (account->guest ? type == 1 : accounts_.verify(*account, pass));
  if (!ok) {
    log_.info(p.peer->label() + ": login of " + user + " refused");
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(account && account->guest
                                                    ? "Tài khoản khách chỉ vào được bằng nút Chơi tiếp"
                                                    : "Tài khoản hoặc mật khẩu không đúng"));
    return;
  }
  if (waitInQueue(p, user)) return;
  acceptLogin(p, *account);
}

void World::acceptLogin(Player& p, Account& account) {
  if (Player* other = onlineWith(account)) kick(*other, "the account logged in again elsewhere");
  p.account = &account;
  p.stage = Stage::LoggedIn;
  log_.info(p.peer->label() + ": logged in as " + account.name + (account.guest ? " (guest)" : ""));
  p.peer->send(cmd::NOT_MAP, dataVersions(data_.vsData(), data_.vsMap(), data_.vsSkill(), data_.vsItem(), account.guest));
}

void World::onRegister(Player& p, myReader& in) {
  messages::RegisterRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  const std::string& pass = request.pass;
  const std::string guestName = request.guestName.value_or(std::string());
  if (const auto refusal = checkRegistration(user, pass)) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(*refusal));
    return;
  }
  if (accounts_.find(user)) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed("Tài khoản đã tồn tại"));
    return;
  }
  Account* guest = guestName.empty() ? nullptr : accounts_.find(guestName);
  if (guest && guest->guest && !onlineWith(*guest))
    accounts_.upgradeGuest(*guest, user, pass);
  else
    accounts_.create(user, pass);
  save();
  log_.info(p.peer->label() + ": registered account " + user + (guest && !guest->guest ? " from a guest account" : ""));
  p.peer->send(toClient::LOGIN_ANSWER, loginOk());
}

void World::onGuest(Player& p, myReader& in) {
  messages::GuestLogin request;
  request.read(in);
  const std::string name = trimmed(request.name);
  Account* account = name.empty() ? nullptr : accounts_.find(name);
  if (!account || !account->guest) {
    account = &accounts_.createGuest();
    save();
    log_.info(p.peer->label() + ": created guest account " + account->name);
  }
  p.peer->send(toClient::GUEST_ACCOUNT, text(account->name));
}

void World::sendCharacterList(Player& p) {
  std::vector<const CharacterRecord*> list;
  for (int32_t id : p.account->characters)
    if (const auto* c = accounts_.character(id)) list.push_back(c);
  if (list.empty())
    p.peer->send(toClient::NO_CHARACTER, {});
  else
    p.peer->send(toClient::CHAR_LIST, characterList(list));
}

void World::onClientOk(Player& p, myReader&) {
  if (p.stage == Stage::LoggedIn) sendCharacterList(p);
}

void World::onCreateCharacter(Player& p, myReader& in) {
  messages::CreateCharacter request;
  request.read(in);
  const std::string name = trimmed(request.name);
  const int gender = request.gender;
  const int hair = request.hair;
  if (p.stage != Stage::LoggedIn) {
    alert(p, "Bạn đang ở trong trò chơi");
    return;
  }
  std::optional<std::string> refusal = checkCharacterName(name);
  if (!refusal && (gender < 0 || gender > 2)) refusal = "Hành tinh không hợp lệ";
  if (!refusal && p.account->characters.size() >= AccountStore::MAX_CHARACTERS) refusal = "Bạn đã có đủ nhân vật";
  if (!refusal && accounts_.characterNameTaken(name)) refusal = "Tên nhân vật đã tồn tại";
  if (refusal) {
    alert(p, *refusal);
    return;
  }
  const auto& look = content_.look(gender);
  const auto& home = *world_.map(world_.homeMap(gender));
  CharacterRecord record;
  record.name = name;
  record.gender = static_cast<int8_t>(gender);
  record.head = content_.isHead(hair) ? static_cast<int16_t>(hair) : look.head;
  record.body = look.body;
  record.leg = look.leg;
  record.mapId = home.id;
  record.x = static_cast<int16_t>(home.pxw() / 2);
  record.y = static_cast<int16_t>(home.groundY());
  const auto& created = accounts_.addCharacter(*p.account, record);
  save();
  log_.info(p.peer->label() + ": created character " + created.name + " (id " + std::to_string(created.id) + ")");
  sendCharacterList(p);
}

void World::onChooseCharacter(Player& p, myReader& in) {
  if (in.available() < 4) {
    // The end of the data update: the character list is what comes next.
    if (p.stage == Stage::LoggedIn) sendCharacterList(p);
    return;
  }
  const int32_t id = in.readInt();
  if (p.stage != Stage::LoggedIn) {
    p.peer->drop("chose a character twice");
    return;
  }
  const auto& mine = p.account->characters;
  CharacterRecord* c = std::find(mine.begin(), mine.end(), id) == mine.end() ? nullptr : accounts_.character(id);
  if (!c) {
    alert(p, "Nhân vật không tồn tại");
    return;
  }
  enterWorld(p, *c);
}

void World::enterWorld(Player& p, CharacterRecord& c) {
  p.character = &c;
  p.stage = Stage::InGame;
  if (!p.tileSetsSent) {
    p.peer->send(toClient::TILE_SETS, data_.tileSets());
    p.tileSetsSent = true;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  p.peer->send(cmd::SUB_COMMAND, ownCharacter(c, content_, seconds.count()));
  p.peer->send(toClient::OWN_STATS, ownStats(width_));
  const auto* map = world_.map(c.mapId);
  if (!map) map = world_.map(world_.homeMap(c.gender));
  log_.info(p.peer->label() + ": " + c.name + " enters map " + std::to_string(map->id));
  placeOnMap(p, map->id, c.x, c.y, 0);
}

// ---- game data ---------------------------------------------------------------------------

void World::onGameData(Player& p, myReader&) { p.peer->send(toClient::GAME_DATA, data_.gameData()); }
void World::onMapTemplates(Player& p, myReader&) { p.peer->send(cmd::NOT_MAP, data_.mapTemplates()); }
void World::onSkills(Player& p, myReader&) { p.peer->send(cmd::NOT_MAP, data_.skills()); }
void World::onItems(Player& p, myReader&) {
  for (const auto& part : data_.itemParts()) p.peer->send(cmd::NOT_MAP, part);
}

// ---- maps and zones ----------------------------------------------------------------------

const formats::MapLayout& World::mapOf(const Player& p) const { return *world_.map(p.mapId); }

size_t World::playersIn(int mapId, int zone) const {
  const auto found = zones_.find({mapId, zone});
  return found == zones_.end() ? 0 : found->second.size();
}

int World::pickZone(int mapId, int preferred) const {
  if (preferred >= 0 && preferred < zoneCount_ && playersIn(mapId, preferred) < static_cast<size_t>(config_.zoneCapacity))
    return preferred;
  int best = 0;
  for (int z = 0; z < zoneCount_; ++z) {
    if (playersIn(mapId, z) < static_cast<size_t>(config_.zoneCapacity)) return z;
    if (playersIn(mapId, z) < playersIn(mapId, best)) best = z;
  }
  return best;
}

void World::leaveMap(Player& p) {
  if (p.mapId < 0) return;
  auto& list = zones_[{p.mapId, p.zone}];
  list.erase(std::remove(list.begin(), list.end(), &p), list.end());
  broadcast(p, toClient::CHAR_LEAVE, characterLeaves(p.character->id), false);
  p.character->mapId = p.mapId;
  p.character->x = p.x;
  p.character->y = p.y;
  dirty_ = true;
  p.mapId = -1;
  p.menu = {};
}

void World::joinZone(Player& p, int mapId, int zone) {
  p.mapId = mapId;
  p.zone = zone;
  const auto& map = mapOf(p);
  p.peer->send(toClient::MAP_ENTRY, mapEntry(map, zone, p.x, p.y, content_, width_));
  sendOthersInZone(p);
  zones_[{mapId, zone}].push_back(&p);
  broadcast(p, toClient::CHAR_ENTER, characterEnters({p.character, p.x, p.y}, width_), false);
}

void World::sendOthersInZone(Player& p) {
  const auto found = zones_.find({p.mapId, p.zone});
  if (found == zones_.end()) return;
  for (const Player* other : found->second)
    if (other != &p)
      p.peer->send(toClient::CHAR_ENTER, characterEnters({other->character, other->x, other->y}, width_));
}

void World::placeOnMap(Player& p, int mapId, int16_t x, int16_t y, int preferredZone) {
  leaveMap(p);
  const auto& map = *world_.map(mapId);
  p.x = static_cast<int16_t>(std::clamp<int>(x, 0, map.pxw()));
  p.y = static_cast<int16_t>(std::clamp<int>(y, 0, map.groundY()));
  joinZone(p, mapId, pickZone(mapId, preferredZone));
}

void World::onMove(Player& p, myReader& in) {
  messages::MoveRequest request;
  request.read(in);
  const int x = request.x;
  const int y = request.y.value_or(p.y);  // y travels only when it changed
  const auto& map = mapOf(p);
  p.x = static_cast<int16_t>(std::clamp(x, 0, map.pxw()));
  p.y = static_cast<int16_t>(std::clamp(y, 0, map.pxh()));
  broadcast(p, toClient::CHAR_MOVE, characterMoves(p.character->id, p.x, p.y), false);
}

void World::onChangeMap(Player& p, myReader&) {
  const auto& map = mapOf(p);
  const auto* exit = map.exitAt(p.x, p.y, EXIT_SLACK);
  if (!exit) {
    info(p, "Không có lối đi ở đây");
    return;
  }
  const auto& target = *world_.map(exit->target);
  const auto* back = target.exitTo(map.id);
  const int16_t x = back ? back->arriveX : static_cast<int16_t>(target.pxw() / 2);
  log_.debug(p.peer->label() + ": " + p.character->name + " walks from map " + std::to_string(map.id) + " to " +
             std::to_string(target.id));
  placeOnMap(p, target.id, x, static_cast<int16_t>(target.groundY()), p.zone);
}

void World::onChangeZone(Player& p, myReader& in) {
  int zone = in.readSByte();
  if (zone == -1) {
    // Any other zone: the emptiest.
    zone = -1;
    for (int z = 0; z < zoneCount_; ++z)
      if (z != p.zone && (zone < 0 || playersIn(p.mapId, z) < playersIn(p.mapId, zone))) zone = z;
    if (zone < 0) {
      info(p, "Bản đồ này chỉ có một khu vực");
      return;
    }
  }
  if (zone < 0 || zone >= zoneCount_) {
    info(p, "Khu vực không tồn tại");
  } else if (zone == p.zone) {
    info(p, "Bạn đang ở khu vực này");
  } else if (playersIn(p.mapId, zone) >= static_cast<size_t>(config_.zoneCapacity)) {
    info(p, "Khu vực đã đầy");
  } else {
    const int mapId = p.mapId;
    const int16_t x = p.x, y = p.y;
    leaveMap(p);
    p.x = x;
    p.y = y;
    joinZone(p, mapId, zone);
  }
}

void World::onMapGrid(Player& p, myReader& in) {
  const int asked = in.readUnsignedByte();
  const auto& map = mapOf(p);
  // The client lays the answer over the map it shows, which is the one the server last sent
  // it to: any other grid would put walls and floors where that map has none.
  if (asked != map.id)
    log_.debug(p.peer->label() + ": asked for the grid of map " + std::to_string(asked) + " while on map " +
               std::to_string(map.id) + "; sent that of map " + std::to_string(map.id));
  p.peer->send(cmd::NOT_MAP, mapGrid(world_.grid(map), map, p.x, p.y, content_, width_));
  // The client empties its lists of the map before reading the answer.
  sendOthersInZone(p);
}

void World::onZoneList(Player& p, myReader&) {
  std::vector<int> counts;
  for (int z = 0; z < zoneCount_; ++z) counts.push_back(static_cast<int>(playersIn(p.mapId, z)));
  p.peer->send(toClient::OPEN_ZONE_LIST, zoneList(counts, config_.zoneCapacity));
}

void World::onChat(Player& p, myReader& in) {
  const std::string message = trimmed(in.readUTF());
  if (message.empty()) return;
  if (characterCount(message) > MAX_CHAT_CHARACTERS) {
    info(p, "Tin nhắn quá dài");
    return;
  }
  broadcast(p, toClient::CHAT, chat(p.character->id, message), true);
}

// ---- NPC travel --------------------------------------------------------------------------

void World::onOpenMenu(Player& p, myReader& in) {
  const int npcId = in.readShort();
  const auto* npc = mapOf(p).npc(npcId);
  if (!npc) {
    info(p, "Không có ai ở đây");
    return;
  }
  p.menu = {npc->templateId, {}};
  sendNpcMenu(p, *npc);
}

void World::sendNpcMenu(Player& p, const formats::NpcPlace& npc) {
  const auto& path = p.menu.path;
  auto startsWith = [&path](const std::vector<int>& menu) {
    return menu.size() > path.size() && std::equal(path.begin(), path.end(), menu.begin());
  };
  int last = -1;
  for (const auto& r : npc.routes)
    if (startsWith(r.menuPath)) last = std::max(last, r.menuPath[path.size()]);
  std::vector<std::string> options;
  for (int i = 0; i <= last; ++i) {
    std::string caption = "Để sau";
    for (const auto& r : npc.routes) {
      if (!startsWith(r.menuPath) || r.menuPath[path.size()] != i) continue;
      caption = r.menuPath.size() == path.size() + 1 ? "Đến " + world_.mapName(r.resolve(p.character->gender))
                                                     : "Những nơi khác";
      break;
    }
    options.push_back(caption);
  }
  options.push_back("Từ chối");
  const auto& name = content_.npcTemplates[static_cast<size_t>(npc.templateId)].name;
  p.peer->send(toClient::NPC_DIALOG, npcDialog(static_cast<int16_t>(npc.templateId), "Ta là " + name + ". Ngươi muốn đi đâu?", options));
}

void World::onConfirmMenu(Player& p, myReader& in) {
  messages::MenuChoice choice;
  choice.read(in);
  const int npcId = choice.npcId;
  const int select = choice.select;
  const auto* npc = mapOf(p).npc(npcId);
  if (!npc || p.menu.npcTemplate != npcId) return;  // a menu that is no longer open
  p.menu.path.push_back(select);
  for (const auto& r : npc->routes) {
    if (r.menuPath == p.menu.path) {
      travelByNpc(p, r.resolve(p.character->gender));
      return;
    }
    if (r.menuPath.size() > p.menu.path.size() && std::equal(p.menu.path.begin(), p.menu.path.end(), r.menuPath.begin())) {
      sendNpcMenu(p, *npc);
      return;
    }
  }
  p.menu = {};
  p.peer->send(toClient::CLOSE_DIALOG, {});
}

void World::travelByNpc(Player& p, int target) {
  const auto* map = world_.map(target);
  if (!map) {
    info(p, "Nơi này chưa mở");
    return;
  }
  const int npcTemplate = p.menu.npcTemplate;
  const int from = p.mapId;
  int16_t x = static_cast<int16_t>(map->pxw() / 2);
  if (const auto* npc = map->npc(npcTemplate))
    x = static_cast<int16_t>(npc->x + ARRIVAL_BESIDE_NPC);
  else if (const auto* back = map->exitTo(from))
    x = back->arriveX;
  log_.debug(p.peer->label() + ": " + p.character->name + " travels from map " + std::to_string(from) + " to " +
             std::to_string(target));
  placeOnMap(p, target, x, static_cast<int16_t>(map->groundY()), p.zone);
}

void World::onIgnored(Player&, myReader&) {}

// ---- helpers -----------------------------------------------------------------------------

void World::broadcast(const Player& from, int8_t command, const ByteArray& payload, bool includeSelf) {
  const auto found = zones_.find({from.mapId, from.zone});
  if (found == zones_.end()) return;
  for (Player* other : found->second)
    if (includeSelf || other != &from) other->peer->send(command, payload);
}

void World::info(Player& p, const std::string& line) { p.peer->send(toClient::INFO, text(line)); }
void World::alert(Player& p, const std::string& line) { p.peer->send(toClient::ALERT, text(line)); }

World::Player* World::onlineWith(const Account& account) {
  for (auto& [peer, player] : players_)
    if (player->account == &account) return player.get();
  return nullptr;
}

void World::kick(Player& p, const std::string& reason) {
  leaveMap(p);
  p.account = nullptr;
  p.character = nullptr;
  p.stage = Stage::Fresh;
  p.peer->drop(reason);
}

void World::save() { urgent_ = dirty_ = true; }

bool World::saveIfChanged(SaveScope scope) {
  if (!(scope == SaveScope::Urgent ? urgent_ : dirty_)) return true;
  try {
    accounts_.save();
    urgent_ = dirty_ = false;
    return true;
  } catch (const std::exception& e) {
    log_.error(std::string("saving accounts: ") + e.what());
    return false;
  }
}

}  // namespace kvo::server
