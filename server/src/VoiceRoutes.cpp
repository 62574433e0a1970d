// Voice control (command 115): everything goes to the world's voice control plane, which
// knows the player by its character and its room by the player's map and zone.
#include "World.h"

namespace kvo::server {

namespace {

void onVoice(World& w, Player& p, myReader& in) {
  w.voice().onMessage(p.character->id, p.zone ? p.zone->map().id : -1, p.zone ? p.zone->number() : 0, in);
}

}  // namespace

void addVoiceRoutes(RouteTable& t) { t.add({cmd::VOICE, Route::NO_SUB, Stage::InGame, &onVoice}); }

}  // namespace kvo::server
