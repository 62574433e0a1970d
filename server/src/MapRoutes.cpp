// Moving on a map and between maps: position reports, exits, zones, the grid request, the
// zone list and the way to another player.
#include <algorithm>

#include "World.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr int EXIT_SLACK = 24;  // a position report may lag a step behind

void onMove(World& w, Player& p, myReader& in) {
  messages::MoveRequest request;
  request.read(in);
  const auto& map = p.zone->map();
  p.x = static_cast<int16_t>(std::clamp<int>(request.x, 0, map.pxw()));
  // y travels only when it changed
  p.y = static_cast<int16_t>(std::clamp<int>(request.y.value_or(p.y), 0, map.pxh()));
  w.reportPosition(p);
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

void sendZoneList(World& w, Player& p) {
  const int mapId = p.zone->map().id;
  std::vector<int> counts;
  for (int z = 0; z < w.zonesOf(mapId); ++z) counts.push_back(static_cast<int>(w.playersIn(mapId, z)));
  p.peer->send(toClient::OPEN_ZONE_LIST, zoneList(counts, w.config().zoneCapacity));
}

void onChangeZone(World& w, Player& p, myReader& in) {
  const int mapId = p.zone->map().id, current = p.zone->number();
  const int zone = in.readSByte();
  if (zone == -1) {
    // Any other zone.
    const int other = w.otherZoneWithRoom(mapId, current);
    if (other < 0)
      w.info(p, "Khu vực đã đầy");
    else
      w.changeZone(p, other);
  } else if (zone < 0 || zone >= w.zonesOf(mapId)) {
    w.info(p, "Khu vực không tồn tại");
  } else if (zone == current) {
    w.info(p, "Bạn đang ở khu vực này");
  } else if (!w.hasRoom(mapId, zone)) {
    // Offer the others: the zone list shows which have room.
    w.info(p, "Khu vực đã đầy");
    sendZoneList(w, p);
  } else {
    w.changeZone(p, zone);
  }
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

void onZoneList(World& w, Player& p, myReader&) { sendZoneList(w, p); }

// 18: to where another player of the server stands, in its zone when that has room.
void onGotoPlayer(World& w, Player& p, myReader& in) {
  const int32_t charId = in.readInt();
  Player* other = w.playing(charId);
  if (other == &p || p.dead()) return;
  if (!other || !other->zone) {
    w.info(p, "Người chơi này không trực tuyến");
    return;
  }
  w.placeOnMap(p, other->zone->map().id, other->x, other->y, other->zone->number());
}

// Sent by the client as a matter of course; nothing to answer yet.
void onMapLoaded(World&, Player&, myReader&) {}

}  // namespace

void addMapRoutes(RouteTable& t) {
  t.add({toServer::CHAR_MOVE, Route::NO_SUB, Stage::InGame, &onMove, RequestKind::Move});
  t.add({toServer::CHANGE_MAP, Route::NO_SUB, Stage::InGame, &onChangeMap});
  t.add({toServer::CHANGE_ZONE, Route::NO_SUB, Stage::InGame, &onChangeZone});
  t.add({cmd::NOT_MAP, toServer::notMap::MAP_GRID, Stage::InGame, &onMapGrid});
  t.add({toServer::OPEN_ZONE_LIST, Route::NO_SUB, Stage::InGame, &onZoneList});
  t.add({toServer::GOTO_PLAYER, Route::NO_SUB, Stage::InGame, &onGotoPlayer});
  t.add({toServer::FINISH_LOAD_MAP, Route::NO_SUB, Stage::InGame, &onMapLoaded});
}

}  // namespace kvo::server
