// The second companion (3): its record on request, and closed-door training switched on and
// off by its status. While it trains, every second the player is online adds to its power;
// the time is counted in whenever the companion is asked about or its status changes. Its
// fighting values follow from its power as a character's do.
#include <algorithm>

#include "Stats.h"
#include "World.h"
#include "wire/messages/Companion.h"

namespace kvo::server {

namespace {

constexpr int64_t TRAINING_POWER_PER_SECOND = 500;
constexpr int64_t TOP_POWER = 300'000'000'000;  // the last realm's end: training stops adding
constexpr int16_t STAMINA = 1000;
const char* const TRAINING_TEXT = "Bế quan tu luyện";
const char* const FOLLOWING_TEXT = "Theo sư phụ";

// The training time since the last count goes into the companion's power.
void settle(World& w, Player& p) {
  const int64_t now = w.now();
  Companion& c = p.character->play.companion;
  if (c.training && p.companionSettledAt >= 0) {
    const int64_t seconds = (now - p.companionSettledAt) / 1000;
    if (seconds <= 0) return;  // the rest of the second counts next time
    c.power = std::min(TOP_POWER, c.power + seconds * TRAINING_POWER_PER_SECOND);
    p.companionSettledAt += seconds * 1000;
    w.changed(p);
    return;
  }
  p.companionSettledAt = now;
}

messages::SecondPet record(const Player& p) {
  const Companion& c = p.character->play.companion;
  const Stats s = statsFor(c.power);
  messages::SecondPet out;
  out.kind = messages::SecondPet::RECORD;
  auto& r = out.record;
  r.head = p.character->head;
  r.cHP = r.cHPFull = s.hpFull;
  r.cMP = r.cMPFull = s.mpFull;
  r.cDamFull = s.damage;
  r.cName = c.name;
  r.currStrLevel = c.training ? TRAINING_TEXT : FOLLOWING_TEXT;
  r.cPower = c.power;
  r.petStatus = c.training ? messages::PET2_CLOSED_DOOR : messages::PET2_FOLLOW;
  r.cStamina = r.cMaxStamina = STAMINA;
  r.cCriticalFull = s.criticalPercent;
  r.cDefull = s.defence;
  r.skills = {{messages::PetSkill::LOCKED, "Mở khi đạt 1 tỷ sức mạnh"}};
  out.base = messages::PetBase{s.hpFull, s.mpFull, s.damage, s.defence, s.criticalPercent};
  return out;
}

void sendRecord(World& w, Player& p) {
  p.peer->send(toClient::PET2, messages::encode(messages::SecondPet{messages::SecondPet::EXISTS, {}, {}}, w.longWidth()));
  p.peer->send(toClient::PET2, messages::encode(record(p), w.longWidth()));
}

void setStatus(World& w, Player& p, int8_t status) {
  if (status != messages::PET2_FOLLOW && status != messages::PET2_CLOSED_DOOR) return;
  Companion& c = p.character->play.companion;
  const bool training = status == messages::PET2_CLOSED_DOOR;
  if (c.training != training) {
    c.training = training;
    p.companionSettledAt = w.now();
    w.changed(p);
    w.info(p, training ? c.name + " bắt đầu bế quan" : c.name + " đã xuất quan");
  }
  sendRecord(w, p);
}

void onSecondPet(World& w, Player& p, myReader& in) {
  messages::SecondPetRequest request;
  request.read(in);
  settle(w, p);
  if (request.action == messages::SecondPetRequest::INFO) sendRecord(w, p);
  else if (request.action == messages::SecondPetRequest::STATUS) setStatus(w, p, request.status);
}

}  // namespace

void addCompanionRoutes(RouteTable& t) {
  t.add({toServer::PET2, Route::NO_SUB, Stage::InGame, &onSecondPet});
}

}  // namespace kvo::server
