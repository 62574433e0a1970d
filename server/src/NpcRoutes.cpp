// NPCs: an NPC's menu of destinations (32), one level or more deep, and the journey to the
// map the chosen entry names; beside the destinations, the fighting mode, asked with a menu of
// kind 33 and answered by its entry (22), and then the NPC's shops (Shops.h). Talking to the
// NPC a quest step names is that step. The crystal smith has a menu of its own (CrystalRoutes.h).
#include <algorithm>

#include "Combat.h"
#include "CrystalRoutes.h"
#include "Intrinsics.h"
#include "Quest.h"
#include "Shops.h"
#include "Wheel.h"
#include "World.h"
#include "wire/messages/Play.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

constexpr int ARRIVAL_BESIDE_NPC = 40;

// The fighting-mode menu (33) and what its entries set.
const std::vector<std::string> FIGHT_MODE_CAPTIONS = {"Bật chế độ tự do", "Tắt chế độ tự do", "Để sau"};
constexpr int8_t FIGHT_MODE_OF_ENTRY[] = {formats::PK_TUDO, formats::PK_NORMAL};
const char* const FIGHT_MODE_OPTION = "Chế độ chiến đấu";

// True when the route's menu path continues the options confirmed so far.
bool continues(const formats::NpcRoute& r, const std::vector<int>& path) {
  return r.menuPath.size() > path.size() && std::equal(path.begin(), path.end(), r.menuPath.begin());
}

// The highest option index a route uses at the current menu level, -1 for none.
int lastRouteOption(const formats::NpcPlace& npc, const std::vector<int>& path) {
  int last = -1;
  for (const auto& r : npc.routes)
    if (continues(r, path)) last = std::max(last, r.menuPath[path.size()]);
  return last;
}

// The fighting-mode option follows the destinations of the first level.
int fightModeOption(const formats::NpcPlace& npc) { return lastRouteOption(npc, {}) + 1; }

void sendNpcMenu(World& w, Player& p, const formats::NpcPlace& npc) {
  const auto& path = p.menu.path;
  const int last = lastRouteOption(npc, path);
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
  if (path.empty()) {
    options.push_back(FIGHT_MODE_OPTION);
    for (int shop : shops::of(w, npc.templateId)) options.push_back(w.content().shops[static_cast<size_t>(shop)].caption);
  }
  options.push_back("Từ chối");
  wheel::nameEntries(npc.templateId, path, options);
  const auto& name = w.content().npcTemplates[static_cast<size_t>(npc.templateId)].name;
  const std::string greeting = "Ta là " + name + (npc.routes.empty() ? "." : ". Ngươi muốn đi đâu?");
  p.peer->send(toClient::NPC_DIALOG, npcDialog(static_cast<int16_t>(npc.templateId), greeting, options));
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
  // The talk the quest asks for: the NPC says its part instead of its menu.
  if (quest::onTalk(w, p, npc->templateId)) {
    p.menu = {};
    return;
  }
  if (crystal::isSmith(npc->templateId)) {
    crystal::sendMenu(w, p);
    return;
  }
  p.menu = {npc->templateId, {}};
  sendNpcMenu(w, p, *npc);
}

void onConfirmMenu(World& w, Player& p, myReader& in) {
  messages::MenuChoice choice;
  choice.read(in);
  if (choice.npcId == intrinsics::NPC) {
    intrinsics::onMenu(w, p, choice.select);
    return;
  }
  const auto* npc = p.zone->map().npc(choice.npcId);
  if (!npc || p.menu.npcTemplate != choice.npcId || p.menu.fightModeOpen) return;  // a menu no longer open
  if (crystal::isSmith(choice.npcId)) {
    crystal::onConfirm(w, p, choice.select);
    return;
  }
  if (wheel::confirm(w, p, npc->templateId, choice.select)) return;
  if (p.menu.path.empty() && choice.select == fightModeOption(*npc)) {
    p.menu.fightModeOpen = true;
    p.peer->send(toClient::SERVER_MENU, messages::encode(messages::ServerMenu{FIGHT_MODE_CAPTIONS}));
    return;
  }
  if (p.menu.path.empty() && choice.select > fightModeOption(*npc)) {
    const auto offered = shops::of(w, npc->templateId);
    const auto k = static_cast<size_t>(choice.select - fightModeOption(*npc) - 1);
    if (k < offered.size()) {
      shops::open(w, p, offered[k]);
      return;
    }
  }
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

// 22: an entry of the fighting-mode menu, from the NPC that opened it.
void onMenu(World& w, Player& p, myReader& in) {
  messages::MenuRequest choice;
  choice.read(in);
  const bool open = p.menu.fightModeOpen && p.menu.npcTemplate == choice.npcId;
  p.menu = {};
  if (!open || choice.option < 0 || static_cast<size_t>(choice.option) >= std::size(FIGHT_MODE_OF_ENTRY)) return;
  const int8_t mode = FIGHT_MODE_OF_ENTRY[choice.option];
  combat::setFightingMode(w, p, mode);
  w.info(p, mode == formats::PK_TUDO ? "Đã bật chế độ tự do: ai cũng có thể tấn công bạn" : "Đã tắt chế độ tự do");
}

}  // namespace

void addNpcRoutes(RouteTable& t) {
  t.add({toServer::OPEN_MENU, Route::NO_SUB, Stage::InGame, &onOpenMenu});
  t.add({toServer::CONFIRM_MENU, Route::NO_SUB, Stage::InGame, &onConfirmMenu});
  t.add({toServer::MENU, Route::NO_SUB, Stage::InGame, &onMenu});
}

}  // namespace kvo::server
