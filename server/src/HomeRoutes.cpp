// A map of one's own: the door of a village into its race's home (an offline entrance, -33).
#include "World.h"

namespace kvo::server {

namespace {

constexpr int DOOR_SLACK = 24;  // a position report may lag a step behind

void onHomeDoor(World& w, Player& p, myReader&) {
  const auto& map = p.zone->map();
  const auto* door = map.exitAt(p.x, p.y, DOOR_SLACK);
  if (!door || !door->isOffline) {
    w.log().debug(p.peer->label() + ": no home door at " + std::to_string(p.x) + "," + std::to_string(p.y));
    w.info(p, "Không có cửa vào nhà ở đây");
    return;
  }
  // Only the race whose home it is goes in (the others' clients do not show the door).
  if (w.worldData().homeMap(p.character->gender) != door->target) {
    w.info(p, "Đây không phải nhà của bạn");
    return;
  }
  const auto& home = *w.worldData().map(door->target);
  const auto* back = home.exitTo(map.id);
  const int16_t x = back ? back->arriveX : static_cast<int16_t>(home.pxw() / 2);
  w.log().debug(p.peer->label() + ": " + p.character->name + " goes home to map " + std::to_string(home.id));
  w.placeOnMap(p, home.id, x, static_cast<int16_t>(home.groundY()), p.zone->number());
}

}  // namespace

void addHomeRoutes(RouteTable& t) {
  t.add({toServer::MAP_OFFLINE, Route::NO_SUB, Stage::InGame, &onHomeDoor});
}

}  // namespace kvo::server
