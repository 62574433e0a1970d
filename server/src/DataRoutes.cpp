// The game data downloads: the six tables, the map, skill and item templates. Each answers
// with the part built once at start (GameData), on the main or the download connection.
#include "World.h"

namespace kvo::server {

namespace {

void onGameData(World& w, Player& p, myReader&) { p.peer->send(toClient::GAME_DATA, w.gameData().gameData()); }
void onMapTemplates(World& w, Player& p, myReader&) { p.peer->send(cmd::NOT_MAP, w.gameData().mapTemplates()); }
void onSkills(World& w, Player& p, myReader&) { p.peer->send(cmd::NOT_MAP, w.gameData().skills()); }
void onItems(World& w, Player& p, myReader&) {
  for (const auto& part : w.gameData().itemParts()) p.peer->send(cmd::NOT_MAP, part);
}

}  // namespace

void addDataRoutes(RouteTable& t) {
  namespace notMap = toServer::notMap;
  t.add({toServer::UPDATE_DATA, Route::NO_SUB, Stage::Fresh, &onGameData});
  t.add({cmd::NOT_MAP, notMap::MAP_TEMPLATES, Stage::Fresh, &onMapTemplates});
  t.add({cmd::NOT_MAP, notMap::SKILL_TEMPLATES, Stage::Fresh, &onSkills});
  t.add({cmd::NOT_MAP, notMap::ITEM_DATA, Stage::Fresh, &onItems});
}

}  // namespace kvo::server
