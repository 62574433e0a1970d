// Voice control (command 115): everything goes to the world's voice control plane, which
// knows the player by its character and its room by the player's map and zone.
#include "World.h"

namespace kvo::server {

namespace {

void onVoice(World& w, Player& p, myReader& in) {
  if (p.stage != Stage::InGame) {
    if (auto answer = VoiceControl::answerBeforeGame(in)) p.peer->send(cmd::VOICE, *answer);
    return;
  }
  // Between two maps there is no room to ask for; leaving happened with the map.
  if (!p.zone) return;
  w.voice().onMessage(p.character->id, p.zone->map().id, p.zone->number(), in);
}

}  // namespace

// Valid from the first message on: the client registers right after its login request.
void addVoiceRoutes(RouteTable& t) { t.add({cmd::VOICE, Route::NO_SUB, Stage::Fresh, &onVoice}); }

}  // namespace kvo::server
