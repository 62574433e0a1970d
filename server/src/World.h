#pragma once
// The game state of the server and the handling of every request: accounts and login,
// characters, game data, maps and zones with their broadcasts, chat and NPC travel. It runs
// on one thread (the server's event loop); the network layer hands it whole messages.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "GameData.h"
#include "Peer.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "WorldMessages.h"
#include "wire/myReader.h"

namespace kvo::server {

class World {
 public:
  // clock: milliseconds, for the login queue.
  World(const ServerConfig& config, const ServerLog& log, AccountStore& accounts, std::function<int64_t()> clock);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void connected(Peer& peer);
  // The peer is gone (or going): it leaves its map; nothing is sent to it any more.
  void disconnected(Peer& peer);
  // One message from a keyed connection. Bad input drops the peer with one log line.
  void onMessage(Peer& peer, int8_t command, const ByteArray& payload);

  // Urgent: new accounts and characters, saved before their answers go out. All: also the
  // positions of characters that moved on.
  enum class SaveScope { Urgent, All };
  // Saves the accounts when something in the scope changed; false when it failed.
  bool saveIfChanged(SaveScope scope = SaveScope::All);
  size_t playersOnline() const { return players_.size(); }
  size_t playersIn(int mapId, int zone) const;
  const GameData& gameData() const { return data_; }

 private:
  enum class Stage { Fresh, LoggedIn, InGame };
  struct MenuState {
    int npcTemplate = -1;
    std::vector<int> path;
  };
  struct Player {
    Peer* peer = nullptr;
    Stage stage = Stage::Fresh;
    Account* account = nullptr;
    CharacterRecord* character = nullptr;
    int mapId = -1, zone = 0;
    int16_t x = 0, y = 0;
    bool tileSetsSent = false;
    MenuState menu;
    std::set<int> unknownLogged;
  };
  using Handler = void (World::*)(Player&, myReader&);
  struct Route {
    Handler handler;
    Stage minStage;
  };
  using ZoneKey = std::pair<int, int>;

  void dispatch(Player& p, int8_t command, int sub, myReader& in);
  static const std::map<int, Route>& routes();

  // Login phase.
  void onLogin(Player& p, myReader& in);
  void onRegister(Player& p, myReader& in);
  void onClientType(Player& p, myReader& in);
  void onGuest(Player& p, myReader& in);
  void onPing(Player& p, myReader& in);
  void onCreateCharacter(Player& p, myReader& in);
  void onClientOk(Player& p, myReader& in);
  void onChooseCharacter(Player& p, myReader& in);
  // Game data.
  void onGameData(Player& p, myReader& in);
  void onMapTemplates(Player& p, myReader& in);
  void onSkills(Player& p, myReader& in);
  void onItems(Player& p, myReader& in);
  // In the world.
  void onMove(Player& p, myReader& in);
  void onChangeMap(Player& p, myReader& in);
  void onChangeZone(Player& p, myReader& in);
  void onMapGrid(Player& p, myReader& in);
  void onZoneList(Player& p, myReader& in);
  void onChat(Player& p, myReader& in);
  void onOpenMenu(Player& p, myReader& in);
  void onConfirmMenu(Player& p, myReader& in);
  void onIgnored(Player& p, myReader& in);

  void acceptLogin(Player& p, Account& account);
  bool waitInQueue(Player& p, const std::string& user);
  void sendCharacterList(Player& p);
  void enterWorld(Player& p, CharacterRecord& c);
  // Moves the player to (mapId, x, y), in its zone when it has room, else in another one.
  void placeOnMap(Player& p, int mapId, int16_t x, int16_t y, int preferredZone);
  void leaveMap(Player& p);
  void joinZone(Player& p, int mapId, int zone);
  // Sends p every other character of its zone.
  void sendOthersInZone(Player& p);
  int pickZone(int mapId, int preferred) const;
  void sendNpcMenu(Player& p, const formats::NpcPlace& npc);
  void travelByNpc(Player& p, int target);
  void broadcast(const Player& from, int8_t command, const ByteArray& payload, bool includeSelf);
  void info(Player& p, const std::string& line);
  void alert(Player& p, const std::string& line);
  void save();
  void kick(Player& p, const std::string& reason);
  Player* onlineWith(const Account& account);
  const formats::MapLayout& mapOf(const Player& p) const;

  const ServerConfig& config_;
  const ServerLog& log_;
  AccountStore& accounts_;
  std::function<int64_t()> clock_;
  const formats::WorldData& world_;
  const formats::GameContent& content_;
  GameData data_;
  int zoneCount_;
  LongWidth width_;  // how "long*" fields travel to these clients
  std::map<Peer*, std::unique_ptr<Player>> players_;
  std::map<ZoneKey, std::vector<Player*>> zones_;
  std::map<std::string, int64_t> queue_;  // account key -> time its login may proceed
  bool dirty_ = false;   // something changed
  bool urgent_ = false;  // a change the player was or will be told about
};

}  // namespace kvo::server
