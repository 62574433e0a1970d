#pragma once
// The bosses of the game content (assets/gamedata.json "bosses"): each kind appears on a
// timer, on its maps in turn and in its zone, announced on the system notice line (93) to
// every player in the world as "BOSS: NAME vừa xuất hiện tại MAP khu vực ZONE". It fights
// back harder than a monster (Boss.h); players hit it with their attacks on characters. When
// it is beaten its drops fall for the one who beat it, the beating is announced the same way,
// and it comes back after its kind's time.
#include <cstdint>
#include <vector>

#include "Combat.h"
#include "Player.h"
#include "Zone.h"
#include "world/formats/GameContent.h"

namespace kvo::server {

class World;
struct ServerConfig;

class BossKeeper {
 public:
  static constexpr int64_t ATTACK_EVERY_MS = 1200, STEP_EVERY_MS = 300;
  static constexpr int STEP_PX = 24;
  static constexpr int SIGHT_X = 150, FORGET_X = 400;  // whom it goes for, whom it lets go
  static constexpr int REACH_X = 60, REACH_Y = 60;
  static constexpr int64_t LIES_MS = 3000;  // beaten, it stays this long before it goes

  // Throws std::logic_error when a kind names a map the world lacks.
  // The first appearances count from `start` (ms of the world's clock).
  BossKeeper(const formats::GameContent& content, const formats::WorldData& world, const ServerConfig& config, int64_t start);

  // Spawns the kinds that are due and steps every boss that is out.
  void step(World& w, int64_t now);
  // Every boss of p's zone, as characters entering it (for a player arriving there).
  static void sendTo(World& w, Player& p);
  // The char ids of the attack that are bosses of p's zone the skill reaches, at most `most`.
  static std::vector<int32_t> inReach(const Player& p, const std::vector<int32_t>& ids, const formats::SkillLevel& skill,
                                      size_t most);
  // The blow of p's skill lands on the boss of its zone with that id.
  void hit(World& w, Player& p, int32_t bossId, int skillId, const combat::Blow& blow);

  static constexpr int32_t idOf(size_t kind) { return -1000 - static_cast<int32_t>(kind); }

 private:
  struct Schedule {
    int64_t dueAt = 0;   // when it next appears (while not out)
    size_t nextMap = 0;  // index into the kind's maps
    bool out = false;    // it stands in (mapId, zone)
    int mapId = 0, zone = 0;
  };
  void spawn(World& w, size_t kind, int64_t now);
  void beaten(World& w, Zone& zone, Boss& boss, Player& by);
  void fight(World& w, Zone& zone, Boss& boss, int64_t now);
  int64_t respawnMs(size_t kind) const;

  const formats::GameContent& content_;
  const ServerConfig& config_;
  std::vector<Schedule> schedule_;
};

}  // namespace kvo::server
