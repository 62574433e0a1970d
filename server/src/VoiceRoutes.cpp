// Voice control (command 115): everything goes to the world's voice control plane, which
// knows the player by its character and its room by the player's map and zone.
#include "World.h"

namespace kvo::server {

namespace {

void onVoice(World& w, Player& p, myReader& in) {
  // Between two maps there is no room to ask for; leaving happened with the map.
  if (!p.zone) return;
  w.voice().onMessage(p.character->id, p.zone->map().id, p.zone->number(), in);
}

}  // namespace

void addVoiceRoutes(RouteTable& t) { t.add({cmd::VOICE, Route::NO_SUB, Stage::InGame, &onVoice}); }

}  // namespace kvo::server
