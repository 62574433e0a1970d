#pragma once
// One zone of one map: the players standing in it, and its monsters, bosses and ground items,
// which are the zone's own live state. They are placed from the map's layout when the zone first
// opens and kept from then on, so their indexes and ids stay the same for every player that
// enters, and what happens to them lasts.
#include <cstdint>
#include <vector>

#include "Boss.h"
#include "Player.h"
#include "wire/Bytes.h"
#include "wire/messages/MapInfo.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"

namespace kvo::server {

// A monster; its index in the zone's list is how the client addresses it. One that was hit
// fights back the character who hit it last while that one stays near; a dead one comes
// back at respawnAt.
struct Monster {
  static constexpr int8_t ALIVE = 5, DEAD = 0;
  static constexpr int32_t NO_TARGET = -1;
  uint8_t templateId = 0;
  int64_t hp = 0, maxHp = 0;
  int8_t level = 1;
  int16_t x = 0, y = 0;
  int8_t status = ALIVE;
  int32_t target = NO_TARGET;  // char id it fights back
  int64_t nextAttack = 0;
  int64_t respawnAt = 0;
  bool alive() const { return status != DEAD; }
};

// An item lying on the ground, with the id the client picks it up by. An owned one is its
// owner's alone until ownedUntil; a dropped one goes at expiresAt (0: one of the map's own,
// which stays).
struct GroundItem {
  int16_t id = 0, templateId = 0, x = 0, y = 0;
  int32_t owner = messages::GroundItemEntry::NOBODY;
  int32_t quantity = 1;
  int64_t ownedUntil = 0, expiresAt = 0;
};

class Zone {
 public:
  Zone(const formats::MapLayout& map, int number, const formats::GameContent& content);

  const formats::MapLayout& map() const { return map_; }
  int number() const { return number_; }

  const std::vector<Player*>& players() const { return players_; }
  size_t playerCount() const { return players_.size(); }
  void join(Player& p);
  void leave(Player& p);
  // Sends the message to every player here but `from`, and to `from` too when includeSelf.
  void broadcast(const Player& from, int8_t command, const ByteArray& payload, bool includeSelf) const;
  void broadcastAll(int8_t command, const ByteArray& payload) const;
  // The player here with that character id, or null.
  Player* player(int32_t charId) const;

  std::vector<Monster>& monsters() { return monsters_; }
  const std::vector<Monster>& monsters() const { return monsters_; }
  std::vector<Boss>& bosses() { return bosses_; }
  const std::vector<Boss>& bosses() const { return bosses_; }
  // The boss here with that char id, or null.
  Boss* boss(int32_t id);
  std::vector<GroundItem>& groundItems() { return items_; }
  const std::vector<GroundItem>& groundItems() const { return items_; }
  // The item of that ground id, or null.
  GroundItem* groundItem(int16_t id);
  void removeGroundItem(int16_t id);
  // A ground id no item here has.
  int16_t freeGroundId();

  // What a character arriving at (x, y) is told about the zone: exits, monsters, NPCs and
  // ground items as they stand now.
  messages::MapInfo mapInfo(int16_t x, int16_t y) const;

 private:
  const formats::MapLayout& map_;
  int number_;
  std::vector<Player*> players_;
  std::vector<Monster> monsters_;
  std::vector<GroundItem> items_;
  std::vector<Boss> bosses_;
  int16_t nextGroundId_ = 1;
};

}  // namespace kvo::server
