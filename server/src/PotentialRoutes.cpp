// Potential points (-30/16): the character spends potential to raise one of its base values
// (HP, KI, damage, armour, critical), each up to a limit. Each raised unit has its price; a
// request the potential cannot pay for raises nothing and says so, and a value at its limit
// is refused with the alert that tells the player to open the limit. The new values go out
// as the own stats (-42).
#include <algorithm>
#include <array>

#include "Combat.h"
#include "World.h"

namespace kvo::server {

namespace {

struct Raise {
  int64_t price;  // potential per unit
  int64_t limit;  // of the base value (power's share and what was raised together)
};
// By the request's index: HP, KI, damage, armour, critical (percent).
constexpr std::array<Raise, RaisedStats().size()> RAISES = {{
    {1, 500'000},
    {1, 500'000},
    {10, 50'000},
    {20, 20'000},
    {100'000, 50},
}};
constexpr int16_t MAX_UNITS = 1000;  // per request

const char* const NOT_ENOUGH = "Bạn không đủ tiềm năng";
const char* const AT_LIMIT = "Vui lòng mở giới hạn sức mạnh";

int64_t baseValue(const Stats& s, size_t kind) {
  switch (kind) {
    case 0: return s.hpFull;
    case 1: return s.mpFull;
    case 2: return s.damage;
    case 3: return s.defence;
    default: return s.criticalPercent;
  }
}

void onUpPotential(World& w, Player& p, myReader& in) {
  const int8_t kind = in.readByte();
  const int16_t units = in.readShort();
  if (kind < 0 || static_cast<size_t>(kind) >= RAISES.size() || units <= 0 || units > MAX_UNITS) return;
  const auto index = static_cast<size_t>(kind);
  auto& c = *p.character;
  const Raise& r = RAISES[index];
  const int64_t room = r.limit - baseValue(combat::statsOf(c), index);
  if (room <= 0) {
    w.alert(p, AT_LIMIT);
    return;
  }
  const int64_t raised = std::min<int64_t>(units, room);
  if (c.play.potential < raised * r.price) {
    w.info(p, NOT_ENOUGH);
    return;
  }
  c.play.potential -= raised * r.price;
  c.play.raised[index] += raised;
  combat::sendStats(w, p);
  w.changed(p);
}

}  // namespace

void addPotentialRoutes(RouteTable& t) {
  t.add({cmd::SUB_COMMAND, toServer::subCommand::UP_POTENTIAL, Stage::InGame, &onUpPotential});
}

}  // namespace kvo::server
