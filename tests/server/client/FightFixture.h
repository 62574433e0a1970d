#pragma once
// A world on a manual clock with players entering it as new guests, and the requests and
// looks into the world that fight tests use (combat, hunting).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Play.h"

namespace kvo::test {

inline size_t countOf(const std::vector<Frame>& frames, int8_t command, int sub = -1) {
  return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) {
    return f.command == command && (sub < 0 || (!f.payload.empty() && f.payload[0] == sub));
  }));
}

inline const Frame& firstOf(const std::vector<Frame>& frames, int8_t command, int sub = -1) {
  for (const auto& f : frames)
    if (f.command == command && (sub < 0 || (!f.payload.empty() && f.payload[0] == sub))) return f;
  throw std::runtime_error("no command " + std::to_string(command));
}

// The texts of every message of that command (a text payload: -25, -26, 93).
inline std::vector<std::string> textsOf(const std::vector<Frame>& frames, int8_t command) {
  std::vector<std::string> lines;
  for (const auto& f : frames)
    if (f.command == command) lines.push_back(myReader(f.payload).readUTF());
  return lines;
}

// Public: the cases of a table reach into the fixture.
class FightFixture : public ::testing::Test {
 public:
  struct Someone {
    std::unique_ptr<LinkDriver> link;
    Entered entered;
    int32_t id() const { return entered.charId; }
  };

  static server::ServerConfig fightConfig() {
    server::ServerConfig config = testConfig({});  // accounts in memory
    config.fightSeed = 7;
    return config;
  }
  explicit FightFixture(server::ServerConfig config = fightConfig()) : harness(std::move(config)) {}

  Someone enter(const std::string& name) {
    Someone s;
    s.link = harness.driver(++links);
    s.link->exchangeKeys();
    s.entered = s.link->enterAsNewGuest(name);
    return s;
  }
  server::Zone& zoneOf(const Someone& s) {
    server::Zone* z = world.zoneAt(s.entered.map.mapID, s.entered.map.zoneID);
    if (!z) throw std::runtime_error("no zone");
    return *z;
  }
  server::Player& playerOf(const Someone& s) { return *zoneOf(s).player(s.id()); }
  server::AccountStore& store() { return harness.backend.store(); }
  server::CharacterPlay& play(const Someone& s) { return store().character(s.id())->play; }
  server::Monster& mob(const Someone& s, size_t i) { return zoneOf(s).monsters().at(i); }

  void moveTo(Someone& s, int x, int y) {
    s.link->send(cmd::toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, static_cast<int16_t>(x), static_cast<int16_t>(y)}));
  }
  void standBeside(Someone& s, size_t mobIndex, int dx = 20) { moveTo(s, mob(s, mobIndex).x + dx, mob(s, mobIndex).y); }
  void attackMob(Someone& s, int index) {
    messages::AttackRequest r;
    r.mobs.push_back({index, false});
    s.link->send(cmd::toServer::ATTACK_MOBS, messages::encode(r, cmd::toServer::ATTACK_MOBS));
  }
  void attackChar(Someone& s, int32_t id) {
    messages::AttackRequest r;
    r.chars.push_back(id);
    s.link->send(cmd::toServer::ATTACK_CHARS, messages::encode(r, cmd::toServer::ATTACK_CHARS));
  }
  // The clock moves on and the world ticks at its rate on the way.
  void advance(int64_t ms) {
    for (const int64_t end = now + ms; now < end;) harness.tick(std::min(end, now + server::World::TICK_MS));
  }
  // Moves everyone apart from the other players: the same map, another zone of it.
  void putOnMap(Someone& s, int mapId, int x, int zone = 0) {
    server::Player& p = playerOf(s);
    world.placeOnMap(p, mapId, static_cast<int16_t>(x), static_cast<int16_t>(world.worldData().map(mapId)->groundY()), zone);
    s.entered.map.mapID = static_cast<uint8_t>(mapId);
    s.entered.map.zoneID = static_cast<int8_t>(p.zone->number());
  }

  WorldHarness harness;
  server::World& world = harness.world;
  int64_t& now = harness.now;
  uint64_t links = 0;
};

}  // namespace kvo::test
