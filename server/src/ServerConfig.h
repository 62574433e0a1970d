#pragma once
// Everything kovara-server can be told, with its defaults. A port of 0 asks the system for a
// free one (tests); -1 turns the endpoint off.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "LoginThrottle.h"
#include "ServerLog.h"

namespace kvo::server {

// Items a new character gets beyond the usual ones (tests: a capsule in the bag).
struct StartingItem {
  int16_t templateId = 0;
  int32_t quantity = 1;
};

struct ServerConfig {
  std::string bindAddress = "127.0.0.1";  // loopback unless asked for more (--bind 0.0.0.0)
  // The address the server gives clients for itself (server list push, second session).
  std::string publicHost = "127.0.0.1";
  int tcpPort = 14445;
  int wsPort = 14447;
  std::string wsPath = "/";
  int downloadPort = -1;  // second-session endpoint, announced in the key message when on

  // TLS on the WebSocket endpoint (wss); the TCP endpoints stay plain.
  std::filesystem::path tlsCert, tlsKey;
  bool tlsSelfSigned = false;

  std::filesystem::path dataDir = "kovara-server-data";
  int loginQueueSeconds = 0;
  LogLevel logLevel = LogLevel::Info;

  int64_t keyTimeoutMs = 10000;   // connected but no key request yet
  int64_t idleTimeoutMs = 60000;  // nothing received (clients ping every 3 s)
  // Connected this long without logging in. Generous: the client keeps its connection open
  // on the server and login screens, and a closed one asks the player whether the server is
  // down. When every slot is taken, the oldest of these connections makes room instead.
  int64_t loginTimeoutMs = 15 * 60000;
  size_t maxConnections = 4096;
  // A client's output leaves at the end of the loop's pass that made it when it holds an
  // answer to the client or the client has written little lately; a steady stream it did
  // not ask for (what others do) leaves gathered, at most one write per sendIntervalMs on
  // average. 0: every pass of the loop writes what it has.
  int64_t sendIntervalMs = 20;
  size_t maxPendingOutput = 256u << 10;  // unsent to one client: beyond it the client is dropped
  size_t outputBudget = 64u << 20;       // unsent to all clients together
  int zoneCapacity = 50;
  int pbkdf2Iterations = 100000;
  size_t hashThreads = 2;          // password workers
  int64_t accountDbMaxPages = 0;   // > 0: the account database may not grow past this (tests)
  LoginThrottleRules loginThrottle;
  bool longAsInt = false;  // how "long*" fields travel (the client's default: 8 bytes)
  uint64_t fightSeed = 0;  // seed of the fights' chances; 0: a fresh one each start
  int mobDamagePercent = 100;  // monsters' and bosses' blows, percent of their kind's damage
  int64_t mobRespawnMs = 8000;  // a dead monster comes back with full HP after this long
  // When the bosses first appear after the start, and come back after being beaten, in ms;
  // -1: each boss kind's own times.
  int64_t bossFirstMs = -1;
  int64_t bossRespawnMs = -1;
  std::vector<StartingItem> startingItems;  // added to every new character's bag
  // The chance of a crystal star in percent; -1: each star's own chance (tests: 100 or 0).
  int crystalChancePercent = -1;
  int64_t startingGold = 1000;              // a new character's money (tests: a rich one)

  // The anti-bot question (docs/antibot.md): every so many minutes on a map (0: no schedule);
  // at once on entering a map (tests); after so many kills with no input of the player's own
  // for so long (0 kills: never). The seed of answers and pictures, 0: a fresh one each start.
  int antiBotEveryMinutes = 0;
  bool antiBotNow = false;
  int antiBotKills = 200;
  int64_t antiBotQuietMs = 30 * 60000;
  uint64_t antiBotSeed = 0;

  // Voice rooms: the voice server (a voice+tls:// address, see voice/murmur/VoiceServerUrl.h)
  // and its SuperUser password; empty: no voice. localVoiceServer: run a murmurd of our own
  // when it is installed (the client's --local-server).
  std::string voiceServer;
  std::string voiceAdminPassword;
  bool localVoiceServer = false;

  bool tlsEnabled() const { return tlsSelfSigned || !tlsCert.empty(); }
};

}  // namespace kvo::server
