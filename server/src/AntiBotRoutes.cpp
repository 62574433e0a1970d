// The anti-bot question's answer (-85): one character at a time, checked by AntiBot.
#include "World.h"
#include "wire/messages/AntiBot.h"

namespace kvo::server {

namespace {

void onAnswer(World& w, Player& p, myReader& in) {
  messages::AntiBotAnswer answer;
  answer.read(in);
  w.antiBot().answer(w, p, answer.character);
}

}  // namespace

void addAntiBotRoutes(RouteTable& t) { t.add({toServer::ANTI_BOT_ANSWER, Route::NO_SUB, Stage::InGame, &onAnswer}); }

}  // namespace kvo::server
