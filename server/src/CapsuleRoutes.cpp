// Capsules: using one (193 the normal one, spent on each journey; 194 the special one, kept)
// offers the destinations it can take the character to (-91): home, the planet's space
// station, back to where the last capsule journey started, and the planets' first villages;
// picking an entry (MAP_SELECT) takes the character there.
#include <algorithm>

#include "Bag.h"
#include "CapsuleRoutes.h"
#include "World.h"
#include "wire/messages/Items.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr int HOME_MAP_BASE = 21, SPACE_STATION_BASE = 24;
// The first villages of the three planets.
constexpr int VILLAGES[] = {0, 7, 14};
constexpr int ARRIVAL_STEP = 48;  // arrivals move along until they stand in no exit
constexpr int EXIT_SLACK = 24;

const char* const ENTRY_HOME = "Về nhà";
const char* const ENTRY_STATION = "Trạm tàu vũ trụ";
const char* const ENTRY_BACK = "Về chỗ cũ: ";

// Where an arrival by capsule stands: the middle of the map, or the nearest place right of
// it that is in no exit.
int16_t arrivalX(const formats::MapLayout& map) {
  int x = map.pxw() / 2;
  while (x + ARRIVAL_STEP < map.pxw() && map.exitAt(x, map.groundY(), EXIT_SLACK)) x += ARRIVAL_STEP;
  return static_cast<int16_t>(x);
}

void onMapSelect(World& w, Player& p, myReader& in) {
  const int index = in.readByte();
  CapsuleOffer offer = std::exchange(p.capsule, {});
  if (offer.targets.empty() || p.dead()) return;  // no capsule was used
  if (index < 0 || static_cast<size_t>(index) >= offer.targets.size()) {
    w.info(p, "Nơi này không có trong danh sách");
    return;
  }
  const int from = p.zone->map().id, target = offer.targets[static_cast<size_t>(index)];
  const auto* map = w.worldData().map(target);
  if (!map || target == from) {
    w.info(p, "Bạn đang ở đây rồi");
    return;
  }
  auto& bag = p.character->play.bag;
  const int slot = findInBag(bag, offer.templateId);
  if (slot < 0) {
    w.info(p, "Không còn viên nang trong hành trang");
    return;
  }
  if (offer.templateId == capsule::NORMAL) {
    BagItem& item = bag[static_cast<size_t>(slot)];
    if (--item.quantity <= 0) item = BagItem{};
    messages::BagUpdate update;
    update.action = messages::BagUpdate::QUANTITY;
    update.index = static_cast<int8_t>(slot);
    update.quantity = item.quantity;
    p.peer->send(toClient::BAG, messages::encode(update));
  }
  p.capsuleReturn = from;
  w.log().debug(p.peer->label() + ": " + p.character->name + " takes a capsule from map " + std::to_string(from) +
                " to " + std::to_string(target));
  w.changed(p);
  w.placeOnMap(p, target, arrivalX(*map), static_cast<int16_t>(map->groundY()), p.zone->number());
}

}  // namespace

namespace capsule {

bool isCapsule(int16_t templateId) { return templateId == NORMAL || templateId == SPECIAL; }

void offer(World& w, Player& p, int16_t templateId) {
  const auto& world = w.worldData();
  const int gender = p.character->gender, here = p.zone->map().id;
  CapsuleOffer offer{templateId, {}};
  messages::MapTransportList list;
  auto add = [&](int target, std::string name) {
    if (target == here || !world.map(target)) return;
    offer.targets.push_back(target);
    list.entries.push_back({std::move(name), ""});
  };
  auto offered = [&](int target) {
    return std::find(offer.targets.begin(), offer.targets.end(), target) != offer.targets.end();
  };
  add(HOME_MAP_BASE + gender, ENTRY_HOME);
  add(SPACE_STATION_BASE + gender, ENTRY_STATION);
  if (p.capsuleReturn >= 0) add(p.capsuleReturn, ENTRY_BACK + world.mapName(p.capsuleReturn));
  for (const int village : VILLAGES)
    if (!offered(village)) add(village, world.mapName(village));
  p.capsule = std::move(offer);
  p.peer->send(toClient::MAP_TRANSPORT_LIST, messages::encode(list));
}

}  // namespace capsule

void addCapsuleRoutes(RouteTable& t) { t.add({toServer::MAP_SELECT, Route::NO_SUB, Stage::InGame, &onMapSelect}); }

}  // namespace kvo::server
