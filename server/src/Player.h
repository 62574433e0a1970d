#pragma once
// One connected client as the world keeps it: how far it got (stage), its account and
// character, the zone it stands in and where, the NPC menu it has open, and how much it may
// still ask for.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "AccountStore.h"
#include "Peer.h"
#include "RequestLimits.h"

namespace kvo::server {

class Zone;

// Fresh: connected, not logged in. LoggedIn: choosing or creating a character. InGame: a
// character stands on a map (or is between two of them).
enum class Stage { Fresh, LoggedIn, InGame };

struct MenuState {
  int npcTemplate = -1;
  std::vector<int> path;  // the options confirmed so far
  bool fightModeOpen = false;  // the fighting-mode menu (33) is open instead
  int shop = -1;               // the shop of GameContent::shops this NPC opened, -1 none
  int combineSlot = -1;        // the bag slot a crystallizing offer waits to be confirmed for
  bool wheelChestOpen = false;  // the lucky wheel's chest panel (Wheel.h)
};

// What a session knows of its character's fight beyond the saved record: when each skill was
// last used, the next KI regeneration, the last beans, and a duel offered to it.
struct FightState {
  std::map<int, int64_t> lastUse;  // skill template id -> ms
  int64_t nextRegen = 0;
  int64_t lastPean = 0;
  bool peanAsked = false;
  int32_t duelOfferFrom = -1;  // char id of a player who offered a duel, -1 none
  int64_t nextEffectTick = 0;  // when the timed effects next lose a second
};

// The destinations a capsule just offered (-91), in the list's order, and which capsule.
struct CapsuleOffer {
  int16_t templateId = -1;
  std::vector<int> targets;
};

struct Player {
  Peer* peer = nullptr;
  uint64_t serial = 0;  // unique for the server's life, unlike the Peer's address
  // A login, registration, guest or character creation waits for a worker or the disk;
  // another one is ignored until it is answered.
  bool waiting = false;
  Stage stage = Stage::Fresh;
  Account* account = nullptr;
  CharacterRecord* character = nullptr;
  Zone* zone = nullptr;  // null while on no map
  int16_t x = 0, y = 0;
  bool tileSetsSent = false;
  // The resource download: its version went out (once per connection), and its files.
  bool resourcesOffered = false, resourcesSent = false;
  MenuState menu;
  FightState fight;
  CapsuleOffer capsule;
  int capsuleReturn = -1;  // the map the last capsule journey started from
  // When the companion's closed-door training was last counted into its power (ms, -1: not
  // yet this session; only time online counts).
  int64_t companionSettledAt = -1;
  bool wheelOpen = false;  // the lucky wheel's screen, until the player leaves the map
  bool dead() const { return character && character->play.hp <= 0; }
  std::set<int> unknownLogged;  // requests without a route, logged once each
  RequestLimits limits;
  bool moveHeld = false;  // its latest position waits for the move limit
};

}  // namespace kvo::server
