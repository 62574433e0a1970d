#pragma once
// The game state of the server: the players, the zones of every map (each with its players,
// monsters and ground items), the accounts and the login queue. It runs on one thread (the
// server's event loop): the network layer hands it whole messages, which go to the handler
// of their route (Routes.h, one file per domain), and the loop calls tick() at a fixed rate.
// The handlers reach the world through the public part below.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AccountBackend.h"
#include "AntiBot.h"
#include "Bosses.h"
#include "GameData.h"
#include "LoginQueue.h"
#include "LoginThrottle.h"
#include "Peer.h"
#include "Player.h"
#include "Routes.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "WorldMessages.h"
#include "Zone.h"
#include "voiceplane/VoiceControl.h"

namespace kvo::server {

class World {
 public:
  // The rate of tick(): 20 steps a second.
  static constexpr int64_t TICK_MS = 50;

  // clock: milliseconds, for the login queue, the login throttle and the periodic save.
  World(const ServerConfig& config, const ServerLog& log, AccountBackend& accounts, std::function<int64_t()> clock);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void connected(Peer& peer);
  bool hasLoggedIn(const Peer& peer) const;
  // The peer is gone (or going): it leaves its map; nothing is sent to it any more.
  void disconnected(Peer& peer);
  // One message from a keyed connection. Bad input drops the peer with one log line.
  void onMessage(Peer& peer, int8_t command, const ByteArray& payload);
  // The world's own step, every TICK_MS: answers that were held back (throttled logins),
  // every SAVE_EVERY_MS the characters that changed, and forgetting old login-queue and
  // throttle entries; the monsters of every open zone (fighting back, coming back), drops
  // losing their owner and going, KI coming back, timed effects running out; the bosses
  // (Bosses.h); the positions held back by the move limit.
  // What the world sends is gathered per client by the network loop, several messages to a
  // write.
  void tick(int64_t now);
  static constexpr int64_t SAVE_EVERY_MS = 2000;
  // Work that finished on other threads for clients (a checked password, a saved account):
  // the loop calls this when the accounts' completion queue is readable. Returns how many ran.
  size_t finishCompletions();
  // True while the world runs work done for clients outside their requests (completions,
  // answers held back, voice grants): what it queues answers them, so it is not paced.
  bool answering() const { return answering_; }
  size_t playersOnline() const { return players_.size(); }
  size_t playersIn(int mapId, int zone) const;
  const GameData& gameData() const { return data_; }
  // A zone that has opened (someone entered it, or a boss came), or null.
  Zone* zoneAt(int mapId, int number);
  // The zone, opened when it was not.
  Zone& openZone(int mapId, int number);
  BossKeeper& bosses() { return bosses_; }
  // Voice rooms on this voice server (null: voice off); grants finish in tick().
  void attachVoice(VoiceRoomService* service);
  VoiceControl& voice() { return *voice_; }
  // The anti-bot question of every character.
  AntiBot& antiBot() { return antiBot_; }

  // ---- for the route handlers ------------------------------------------------------------
  const ServerConfig& config() const { return config_; }
  const ServerLog& log() const { return log_; }
  AccountStore& accounts() { return accounts_.store(); }
  HashPool& hashes() { return accounts_.hashes(); }
  LoginThrottle& throttle() { return throttle_; }
  // What an attempt on an account without a password is checked against, so that it takes
  // as long as a wrong password.
  const PasswordHash& decoyHash() const { return decoy_; }
  const formats::WorldData& worldData() const { return world_; }
  const formats::GameContent& content() const { return content_; }
  LongWidth longWidth() const { return width_; }
  // The zones of a map: the ones every map has, and more while those are full. A zone holds
  // at most config().zoneCapacity players.
  int zonesOf(int mapId) const;
  static constexpr int MAX_ZONES = 127;  // zone numbers travel as a signed byte
  bool hasRoom(int mapId, int zone) const;
  int64_t now() const { return clock_(); }
  LoginQueue& loginQueue() { return queue_; }

  Player* onlineWith(const Account& account);
  // The player playing that character (in the game, on a map), or null.
  Player* playing(int32_t charId);
  // Every player on a map, the way world chat reaches them.
  void forEachPlaying(const std::function<void(Player&)>& fn);
  // The player of that connection serial, or null once it is gone: what work that finished
  // elsewhere looks its player up by.
  Player* player(uint64_t serial);
  // Runs fn on the loop at `at` or on the first tick after it (now when it is due).
  void runAt(int64_t at, std::function<void()> fn);
  // Ends the player's session: off its map, logged out, the connection dropped.
  void kick(Player& p, const std::string& reason);
  // The chosen character appears on its map.
  void enterWorld(Player& p, CharacterRecord& c);
  // Moves the player to (mapId, x, y), in its zone when it has room, else in another one.
  void placeOnMap(Player& p, int mapId, int16_t x, int16_t y, int preferredZone);
  // Into another zone of the same map, where it stands.
  void changeZone(Player& p, int zone);
  // Sends p every other character of its zone.
  void sendOthersInZone(Player& p);
  // Tells the zone where p stands now, or, over p's move limit, on a later tick.
  void reportPosition(Player& p);
  // A zone of that map with room: `preferred` when it has some, else the first that has,
  // else a new one. Only when every possible zone is full, the emptiest.
  int pickZone(int mapId, int preferred) const;
  // Another zone than `current` with room, the emptiest first, else a new one; -1 when none.
  int otherZoneWithRoom(int mapId, int current) const;
  void info(Player& p, const std::string& line);
  // A line on the system notice line (93) of every player in the world.
  void announce(const std::string& line);
  void alert(Player& p, const std::string& line);
  // The player's character changed (a fight, an item, a setting): saved with the next
  // periodic save.
  void changed(const Player& p);
  // A number in [lo, hi] (fights: damage spread, criticals, drops).
  int64_t random(int64_t lo, int64_t hi);
  // Sends p its skill shortcuts and selected skill (at entry).
  void sendSkillKeys(Player& p);

 private:
  using ZoneKey = std::pair<int, int>;

  void dispatch(Player& p, int8_t command, int sub, myReader& in);
  // Whether the request is within p's limits; refuses it (or drops p) when not.
  bool admit(Player& p, const Route& route);
  void sendHeldMoves(int64_t now);
  void leaveMap(Player& p);
  void joinZone(Player& p, Zone& zone);
  void sendVoice(int32_t charId, const ByteArray& payload);
  // Runs fn with answering() true.
  template <class Fn>
  auto asAnswers(Fn&& fn) {
    struct Restore {
      bool& flag;
      bool was;
      ~Restore() { flag = was; }
    } restore{answering_, std::exchange(answering_, true)};
    return fn();
  }

  const ServerConfig& config_;
  const ServerLog& log_;
  AccountBackend& accounts_;
  std::function<int64_t()> clock_;
  const formats::WorldData& world_;
  const formats::GameContent& content_;
  GameData data_;
  RouteTable routes_;
  int zoneCount_;
  LongWidth width_;  // how "long*" fields travel to these clients
  std::map<const Peer*, std::unique_ptr<Player>> players_;
  std::map<ZoneKey, std::unique_ptr<Zone>> zones_;
  std::map<uint64_t, Player*> bySerial_;
  uint64_t nextSerial_ = 1;
  LoginQueue queue_;
  LoginThrottle throttle_;
  PasswordHash decoy_;
  std::multimap<int64_t, std::function<void()>> held_;  // by when they run
  std::unique_ptr<VoiceControl> voice_;
  std::mt19937_64 random_;
  std::vector<Player*> heldMoves_;  // players with moveHeld, and some that no longer have it
  AntiBot antiBot_;
  BossKeeper bosses_;
  int64_t lastSave_ = 0;
  bool answering_ = false;
};

}  // namespace kvo::server
