/*
 * Connects the travel logic to one variant: questions are answered from its live world, map and
 * menu state, and orders become server requests or changes to the client's own state. Nothing is
 * cached here, so an answer holds only for the moment it is asked. Some calls depend on each other
 * through shared flags: requestChangeMap raises the flag that makes canNextMap refuse, and
 * useCapsule lowers the switch that marks the next transport list as travel's own.
 */
#include "automation/XmapVariantGame.h"

#include "automation/ModFunc.h"
#include "game/Actions.h"
#include "game/GameUi.h"
#include "platform/base/Text.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/ItemTemplate.h"
#include "world/MapState.h"
#include "world/Npc.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

std::shared_ptr<Char> XmapVariantGame::me() const { return p_.world.myCharz(); }

int XmapVariantGame::gender() const { return me()->cgender; }
int XmapVariantGame::mainTaskId() const { return me()->taskMaint.taskId; }

// Either sign is enough: a character without HP counts as dead even if its status does not say so
// yet.
bool XmapVariantGame::isMyCharDie() const {
  const auto c = me();
  return c->statusMe == Char::A_DEAD || c->cHP <= 0;
}

bool XmapVariantGame::hasBagItem(int itemTemplateId) const {
  // Empty slots and items without a template are passed over.
  for (const auto& item : me()->arrItemBag)
    if (item && item->template_ && item->template_->id == itemTemplateId) return true;
  return false;
}

bool XmapVariantGame::isUseCapsule(Capsule capsule) const {
  return capsule == Capsule::Vip ? sw_.IsUseCapsuleVip : sw_.IsUseCapsuleNormal;
}

// The list the server answers with is travel's own: it is not shown.
void XmapVariantGame::useCapsule(Capsule capsule) {
  // Lowered before the request goes out, so that the switch already stands when the answer is
  // handled.
  sw_.IsShowPanelMapTrans = false;
  // The request takes an item index, not a template id, so 193 or 194 is looked up first. The
  // index is narrowed to 8 bits when sent.
  const int index = p_.hub().FindItemIndex(static_cast<int32_t>(capsule));
  p_.service.useItem(0, 1, static_cast<int8_t>(index), -1);
}

std::vector<std::string> XmapVariantGame::capsuleMapNames() const { return p_.world.mapNames; }
int XmapVariantGame::currentMapId() const { return p_.tileMap.mapID; }
std::string XmapVariantGame::currentMapName() const { return p_.tileMap.mapName; }
size_t XmapVariantGame::gameMapNameCount() const { return p_.tileMap.mapNames.size(); }
int64_t XmapVariantGame::currentTimeMillis() const { return mSystem::currentTimeMillis(); }
void XmapVariantGame::addInfo(const std::string& text) { p_.map.info1.addInfo(text, 0); }

int XmapVariantGame::mapWidth() const { return p_.tileMap.pxw; }

std::vector<TravelExit> XmapVariantGame::exits() const {
  std::vector<TravelExit> out;
  for (const auto& w : p_.tileMap.vGo) {
    if (!w) continue;
    // An exit without a popup keeps these defaults: an empty text and no command.
    TravelExit e{w->minX, w->minY, w->maxX, w->maxY, w->isOffline, {}, false};
    if (w->popup) {
      std::string joined;
      // The lines "A" and "B" give "A B"; no space is put in while the text is still empty.
      for (const auto& line : w->popup->says) joined += (joined.empty() ? "" : " ") + line;
      e.text = std::string(trim(joined));
      e.hasCommand = w->popup->action != 0;
    }
    out.push_back(std::move(e));
  }
  return out;
}

bool XmapVariantGame::isGround(int x, int y) const { return p_.tileMap.tileTypeAt(x, y, TileMap::T_TOP); }
bool XmapVariantGame::hasMyChar() const { return p_.world.myChar != nullptr; }

// All three must be clear. The first is raised by requestChangeMap itself, which keeps a second
// request from following while the change is under way.
bool XmapVariantGame::canNextMap() const {
  return !p_.world.ischangingMap && !p_.world.isLoadingMap && !p_.stopReading.load();
}

bool XmapVariantGame::inEnterOnlinePoint() const {
  return me()->isInEnterOnlinePoint(p_.tileMap, p_.popUps, p_.gameUi.view()) != nullptr;
}

bool XmapVariantGame::inEnterOfflinePoint() const {
  return me()->isInEnterOfflinePoint(p_.tileMap, p_.popUps, p_.gameUi.view()) != nullptr;
}

bool XmapVariantGame::npcInMap(int npcTemplateId) const { return p_.map.findNPCInMap(npcTemplateId) != nullptr; }

// Takes the first match in list order, not the nearest; both bounds count, so lo equal to hi asks
// for one template. Without a match the previous focus stays.
std::optional<TravelPoint> XmapVariantGame::focusNpcOfTemplates(int lo, int hi) {
  for (const auto& npc : p_.map.vNpc) {
    if (!npc || npc->templateId() < lo || npc->templateId() > hi) continue;
    me()->npcFocus = npc;
    return TravelPoint{npc->cx, npc->cy};
  }
  return std::nullopt;
}

// The game screen takes the server's menu over as soon as it comes: the NPC's menu is the
// last one the server sent for it.
std::vector<std::string> XmapVariantGame::menuCaptions(int npcId) const {
  // One menu is held at a time, so the id is compared to keep another NPC's captions from being
  // taken for this one's.
  return p_.ui.menu.npcId == npcId ? p_.ui.menu.captions : std::vector<std::string>{};
}

void XmapVariantGame::moveTo(int x, int y) { p_.hub().MoveTo(x, y); }
void XmapVariantGame::gotoNpc(int npcTemplateId) { p_.hub().GotoNpc(npcTemplateId); }

void XmapVariantGame::performExitCommand(size_t exit) {
  // The index may come from an earlier look at the exits; one past the end of the current list
  // does nothing.
  if (exit < static_cast<size_t>(p_.tileMap.vGo.size()))
    p_.actions.useExit(p_.tileMap.vGo.elementAt(static_cast<int>(exit)), Waypoint::ACTION_GO);
}

void XmapVariantGame::requestChangeMap(bool offline) {
  // The flags go up before the request is sent, so canNextMap is false from here on. Nothing in
  // this method lowers them again.
  p_.world.ischangingMap = true;
  p_.world.isLockKey = true;
  // Held and pressed keys are kept separately, so both are cleared; otherwise old input could
  // outlast the request.
  p_.gameUi.clearKeyHold();
  p_.gameUi.clearKeyPressed();
  if (offline) p_.service.getMapOffline();
  else p_.service.requestChangeMap();
}

void XmapVariantGame::openMenu(int npcId) { p_.service.openMenu(npcId); }
void XmapVariantGame::confirmMenu(int npcId, int select) {
  // The NPC id is narrowed to 16 bits and the entry to 8, so only entries up to 127 pass
  // unchanged.
  p_.service.confirmMenu(static_cast<int16_t>(npcId), static_cast<int8_t>(select));
}
void XmapVariantGame::requestMapSelect(int index) { p_.service.requestMapSelect(index); }
void XmapVariantGame::returnTownFromDead() { p_.service.returnTownFromDead(); }
void XmapVariantGame::showDialog(const std::string& text) { p_.gameUi.showOk(text); }
void XmapVariantGame::hideInfoDlg() { p_.ui.closeDialog(); }
void XmapVariantGame::hidePanel() { p_.ui.panel.clear(); }
void XmapVariantGame::closeMenu() { p_.gameUi.closeMenu(); }

}  // namespace kvo
