// Moving on a map and between maps: position reports, exits, zones, the grid request and the
// zone list.
#include <algorithm>

#include "World.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr int EXIT_SLACK = 24;  // a position report may lag a step behind

void onMove(World&, Player& p, myReader& in) {
  messages::MoveRequest request;
  request.read(in);
  const auto& map = p.zone->map();
  p.x = static_cast<int16_t>(std::clamp<int>(request.x, 0, map.pxw()));
  // y travels only when it changed
  p.y = static_cast<int16_t>(std::clamp<int>(request.y.value_or(p.y), 0, map.pxh()));
  p.zone->broadcast(p, toClient::CHAR_MOVE, characterMoves(p.character->id, p.x, p.y), false);
}

void onChangeMap(World& w, Player& p, myReader&) {
  const auto& map = p.zone->map();
  const auto* exit = map.exitAt(p.x, p.y, EXIT_SLACK);
  if (!exit) {
    w.info(p, "Không có lối đi ở đây");
    return;
  }
  const auto& target = *w.worldData().map(exit->target);
  const auto* back = target.exitTo(map.id);
  const int16_t x = back ? back->arriveX : static_cast<int16_t>(target.pxw() / 2);
  w.log().debug(p.peer->label() + ": " + p.character->name + " walks from map " + std::to_string(map.id) + " to " +
                std::to_string(target.id));
  w.placeOnMap(p, target.id, x, static_cast<int16_t>(target.groundY()), p.zone->number());
}

void onChangeZone(World& w, Player& p, myReader& in) {
  const int mapId = p.zone->map().id, current = p.zone->number();
  int zone = in.readSByte();
  if (zone == -1) {
    // Any other zone: the emptiest.
    for (int z = 0; z < w.zoneCount(); ++z)
      if (z != current && (zone < 0 || w.playersIn(mapId, z) < w.playersIn(mapId, zone))) zone = z;
    if (zone < 0) {
      w.info(p, "Bản đồ này chỉ có một khu vực");
      return;
    }
  }
  if (zone < 0 || zone >= w.zoneCount())
    w.info(p, "Khu vực không tồn tại");
  else if (zone == current)
    w.info(p, "Bạn đang ở khu vực này");
  else if (w.playersIn(mapId, zone) >= static_cast<size_t>(w.config().zoneCapacity))
    w.info(p, "Khu vực đã đầy");
  else
    w.changeZone(p, zone);
}

void onMapGrid(World& w, Player& p, myReader& in) {
  const int asked = in.readUnsignedByte();
  const auto& map = p.zone->map();
  // The client lays the answer over the map it shows, which is the one the server last sent
  // it to: any other grid would put walls and floors where that map has none.
  if (asked != map.id)
    w.log().debug(p.peer->label() + ": asked for the grid of map " + std::to_string(asked) + " while on map " +
                  std::to_string(map.id) + "; sent that of map " + std::to_string(map.id));
  p.peer->send(cmd::NOT_MAP, mapGrid(w.worldData().grid(map), *p.zone, p.x, p.y, w.longWidth()));
  // The client empties its lists of the map before reading the answer.
  w.sendOthersInZone(p);
}

void onZoneList(World& w, Player& p, myReader&) {
  std::vector<int> counts;
  for (int z = 0; z < w.zoneCount(); ++z) counts.push_back(static_cast<int>(w.playersIn(p.zone->map().id, z)));
  p.peer->send(toClient::OPEN_ZONE_LIST, zoneList(counts, w.config().zoneCapacity));
}

// Sent by the client as a matter of course; nothing to answer yet.
void onMapLoaded(World&, Player&, myReader&) {}

}  // namespace

void addMapRoutes(RouteTable& t) {
  t.add({toServer::CHAR_MOVE, Route::NO_SUB, Stage::InGame, &onMove});
  t.add({toServer::CHANGE_MAP, Route::NO_SUB, Stage::InGame, &onChangeMap});
  t.add({toServer::CHANGE_ZONE, Route::NO_SUB, Stage::InGame, &onChangeZone});
  t.add({cmd::NOT_MAP, toServer::notMap::MAP_GRID, Stage::InGame, &onMapGrid});
  t.add({toServer::OPEN_ZONE_LIST, Route::NO_SUB, Stage::InGame, &onZoneList});
  t.add({toServer::FINISH_LOAD_MAP, Route::NO_SUB, Stage::InGame, &onMapLoaded});
}

}  // namespace kvo::server
