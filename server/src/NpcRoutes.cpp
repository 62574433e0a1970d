// NPC travel: an NPC's menu of destinations, one level or more deep, and the journey to the
// map the chosen entry names.
#include <algorithm>

#include "World.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr int ARRIVAL_BESIDE_NPC = 40;

// True when the route's menu path continues the options confirmed so far.
bool continues(const formats::NpcRoute& r, const std::vector<int>& path) {
  return r.menuPath.size() > path.size() && std::equal(path.begin(), path.end(), r.menuPath.begin());
}

void sendNpcMenu(World& w, Player& p, const formats::NpcPlace& npc) {
  const auto& path = p.menu.path;
  int last = -1;
  for (const auto& r : npc.routes)
    if (continues(r, path)) last = std::max(last, r.menuPath[path.size()]);
  std::vector<std::string> options;
  for (int i = 0; i <= last; ++i) {
    std::string caption = "Để sau";
    for (const auto& r : npc.routes) {
      if (!continues(r, path) || r.menuPath[path.size()] != i) continue;
      caption = r.menuPath.size() == path.size() + 1 ? "Đến " + w.worldData().mapName(r.resolve(p.character->gender))
                                                     : "Những nơi khác";
      break;
    }
    options.push_back(caption);
  }
  options.push_back("Từ chối");
  const auto& name = w.content().npcTemplates[static_cast<size_t>(npc.templateId)].name;
  p.peer->send(toClient::NPC_DIALOG,
               npcDialog(static_cast<int16_t>(npc.templateId), "Ta là " + name + ". Ngươi muốn đi đâu?", options));
}

void travelByNpc(World& w, Player& p, int target) {
  const auto* map = w.worldData().map(target);
  if (!map) {
    w.info(p, "Nơi này chưa mở");
    return;
  }
  const int npcTemplate = p.menu.npcTemplate;
  const int from = p.zone->map().id;
  int16_t x = static_cast<int16_t>(map->pxw() / 2);
  if (const auto* npc = map->npc(npcTemplate))
    x = static_cast<int16_t>(npc->x + ARRIVAL_BESIDE_NPC);
  else if (const auto* back = map->exitTo(from))
    x = back->arriveX;
  w.log().debug(p.peer->label() + ": " + p.character->name + " travels from map " + std::to_string(from) + " to " +
                std::to_string(target));
  w.placeOnMap(p, target, x, static_cast<int16_t>(map->groundY()), p.zone->number());
}

void onOpenMenu(World& w, Player& p, myReader& in) {
  const int npcId = in.readShort();
  const auto* npc = p.zone->map().npc(npcId);
  if (!npc) {
    w.info(p, "Không có ai ở đây");
    return;
  }
  p.menu = {npc->templateId, {}};
  sendNpcMenu(w, p, *npc);
}

void onConfirmMenu(World& w, Player& p, myReader& in) {
  messages::MenuChoice choice;
  choice.read(in);
  const auto* npc = p.zone->map().npc(choice.npcId);
  if (!npc || p.menu.npcTemplate != choice.npcId) return;  // a menu that is no longer open
  p.menu.path.push_back(choice.select);
  for (const auto& r : npc->routes) {
    if (r.menuPath == p.menu.path) {
      travelByNpc(w, p, r.resolve(p.character->gender));
      return;
    }
    if (continues(r, p.menu.path)) {
      sendNpcMenu(w, p, *npc);
      return;
    }
  }
  p.menu = {};
  p.peer->send(toClient::CLOSE_DIALOG, {});
}

}  // namespace

void addNpcRoutes(RouteTable& t) {
  t.add({toServer::OPEN_MENU, Route::NO_SUB, Stage::InGame, &onOpenMenu});
  t.add({toServer::CONFIRM_MENU, Route::NO_SUB, Stage::InGame, &onConfirmMenu});
}

}  // namespace kvo::server
