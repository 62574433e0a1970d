// The world-model part of the game screen: the map lists, finders and recorded events.
#include "world/GameScr.h"
#include "shell/Main.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

// Linear scan in list order that skips null entries, so the first match wins if an id is listed
// twice.
std::shared_ptr<Char> GameScr::findCharInMap(int32_t charId) const {
  for (const auto& c : vCharInMap)
    if (c && c->charID == charId) return c;
  return nullptr;
}

std::shared_ptr<Npc> GameScr::findNPCInMap(int32_t id) const {
  for (const auto& n : vNpc)
    if (n && n->templateId() == id) return n;
  return nullptr;
}

std::shared_ptr<Mob> GameScr::findMobInMap(uint8_t index) const {
  // The index comes from a message and may lie past the end of the list, so it is checked before
  // elementAt.
  if (index >= vMob.size()) return nullptr;
  return vMob.elementAt(index);
}

// The parameter type picks the overload: a uint8_t argument is taken as a position, an int32_t one
// as a mobId.
std::shared_ptr<Mob> GameScr::findMobInMap(int32_t mobId) const {
  for (const auto& m : vMob)
    if (m && m->mobId == mobId) return m;
  return nullptr;
}

std::shared_ptr<ItemMap> GameScr::findItemMap(int32_t itemMapID) const {
  for (const auto& i : vItemMap)
    if (i && i->itemMapID == itemMapID) return i;
  return nullptr;
}

void GameScr::addItemMap(const std::shared_ptr<ItemMap>& item) {
  for (int i = 0; i < vItemMap.size(); ++i) {
    if (vItemMap.elementAt(i)->itemMapID == item->itemMapID) {
      // Replaces in the same slot, so the other items keep their positions and the id isn't listed
      // a second time.
      vItemMap.setElementAt(item, i);
      return;
    }
  }
  vItemMap.addElement(item);
}

std::shared_ptr<Char> GameScr::findCharOrMe(int32_t charId) const {
  auto me = main_.world().myCharz();
  // Tested before the list, so the own character is found even when vCharInMap doesn't hold it.
  if (me->charID == charId) return me;
  return findCharInMap(charId);
}

bool GameScr::isGround(int32_t x, int32_t y) const {
  return main_.tileMap().tileTypeAt(x, y, TileMap::T_TOP);
}

// vClan, vFriend and vEnemies are left as they are.
void GameScr::resetAllvector() {
  vCharInMap.removeAllElements();
  vItemMap.removeAllElements();
  vMob.removeAllElements();
  vNpc.removeAllElements();
  vMobAttack.removeAllElements();
  vPtMap.removeAllElements();
  events.clear();
  // The own character outlives the map, so its queued moves, focus and mobMe are dropped by hand;
  // otherwise they would carry over into the next one.
  auto me = main_.world().myCharz();
  me->vMovePoints.removeAllElements();
  me->hasCurrentMovePoint = false;
  me->clearFocus();
  me->mobMe.reset();
}

void GameScr::addEvent(WorldEvent e) {
  events.push_back(std::move(e));
  // Trimmed after the push: the 257th event pushes out the oldest and 256 remain.
  if (events.size() > MAX_EVENTS) events.pop_front();
}

void GameScr::serverEffect(int32_t id, const Char& on) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::ServerEffect;
  e.id = id;
  // The position is copied now, so the event keeps this spot if the character walks on; charId
  // still tells whose effect it is.
  e.x = on.cx;
  e.y = on.cy;
  e.charId = on.charID;
  addEvent(std::move(e));
}

// For an effect tied to a place: charId keeps the default of WorldEvent.
void GameScr::serverEffectAt(int32_t id, int32_t x, int32_t y) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::ServerEffect;
  e.id = id;
  e.x = x;
  e.y = y;
  addEvent(std::move(e));
}

void GameScr::floatText(std::string text, int32_t color, int32_t x, int32_t y) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::FloatingText;
  e.text = std::move(text);
  e.color = color;
  e.x = x;
  e.y = y;
  addEvent(std::move(e));
}

void GameScr::playSound(int32_t id) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::Sound;
  e.id = id;
  addEvent(std::move(e));
}

void GameScr::animation(int32_t id, int32_t charId, int32_t x, int32_t y, int32_t arg) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::Animation;
  e.id = id;
  e.charId = charId;
  e.x = x;
  e.y = y;
  e.arg = arg;
  addEvent(std::move(e));
}

}  // namespace kvo
