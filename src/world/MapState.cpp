/*
 * Keeps the objects of the current map and the short-lived things shown on it. Finders search the
 * lists and return null when nothing matches. The effect, text, sound and animation calls each
 * fill a WorldEvent and pass it to addEvent(), which bounds the queue. Dust puffs live in a list
 * of their own that updateDust() ages. resetAllvector() drops the old map's objects, along with
 * the own character's ties to them.
 */
#include "world/MapState.h"

#include <algorithm>

#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {
// Life of a new puff, counted in updateDust() calls: it goes 8, 7, ... 1 and the eighth call
// removes it.
constexpr int32_t DUST_STEPS = 8;
}  // namespace

std::shared_ptr<Char> MapState::findCharInMap(int32_t charId) const {
  for (const auto& c : vCharInMap)
    if (c && c->charID == charId) return c;
  return nullptr;
}

std::shared_ptr<Npc> MapState::findNPCInMap(int32_t id) const {
  for (const auto& n : vNpc)
    if (n && n->templateId() == id) return n;
  return nullptr;
}

// Looks up by position, so the order of vMob must match the numbering the caller uses; the mobId
// overload doesn't depend on order.
std::shared_ptr<Mob> MapState::findMobInMap(uint8_t index) const {
  if (index >= vMob.size()) return nullptr;
  return vMob.elementAt(index);
}

std::shared_ptr<Mob> MapState::findMobInMap(int32_t mobId) const {
  for (const auto& m : vMob)
    if (m && m->mobId == mobId) return m;
  return nullptr;
}

std::shared_ptr<ItemMap> MapState::findItemMap(int32_t itemMapID) const {
  for (const auto& i : vItemMap)
    if (i && i->itemMapID == itemMapID) return i;
  return nullptr;
}

// Keeps one entry per itemMapID: a known id is overwritten where it stands, a new one goes to the
// end.
void MapState::addItemMap(const std::shared_ptr<ItemMap>& item) {
  for (int i = 0; i < vItemMap.size(); ++i) {
    if (vItemMap.elementAt(i)->itemMapID == item->itemMapID) {
      vItemMap.setElementAt(item, i);
      return;
    }
  }
  vItemMap.addElement(item);
}

// The own character takes precedence over a listed one with the same id.
std::shared_ptr<Char> MapState::findCharOrMe(int32_t charId) const {
  auto me = world_.myCharz();
  if (me->charID == charId) return me;
  return findCharInMap(charId);
}

bool MapState::isGround(int32_t x, int32_t y) const {
  return tileMap_.tileTypeAt(x, y, TileMap::T_TOP);
}

void MapState::resetAllvector() {
  vCharInMap.removeAllElements();
  vItemMap.removeAllElements();
  vMob.removeAllElements();
  vNpc.removeAllElements();
  vMobAttack.removeAllElements();
  vPtMap.removeAllElements();
  events.clear();
  // These belong to the character and not to the lists, so emptying the lists alone would leave it
  // walking to, or focused on, something of the old map.
  auto me = world_.myCharz();
  me->vMovePoints.removeAllElements();
  me->hasCurrentMovePoint = false;
  me->clearFocus();
  me->mobMe.reset();
}

// Other methods queue through here so that the cap holds; the front is the oldest event and goes
// first.
void MapState::addEvent(WorldEvent e) {
  events.push_back(std::move(e));
  if (events.size() > MAX_EVENTS) events.pop_front();
}

void MapState::serverEffect(int32_t id, const Char& on) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::ServerEffect;
  e.id = id;
  e.x = on.cx;
  e.y = on.cy;
  // Position and id are both recorded: the position is a snapshot, the id links back to the
  // character.
  e.charId = on.charID;
  addEvent(std::move(e));
}

void MapState::serverEffectAt(int32_t id, int32_t x, int32_t y) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::ServerEffect;
  e.id = id;
  e.x = x;
  e.y = y;
  addEvent(std::move(e));
}

void MapState::floatText(std::string text, int32_t color, int32_t x, int32_t y) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::FloatingText;
  e.text = std::move(text);
  e.color = color;
  e.x = x;
  e.y = y;
  addEvent(std::move(e));
}

void MapState::playSound(int32_t id) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::Sound;
  e.id = id;
  addEvent(std::move(e));
}

void MapState::animation(int32_t id, int32_t charId, int32_t x, int32_t y, int32_t arg) {
  WorldEvent e;
  e.kind = WorldEvent::Kind::Animation;
  e.id = id;
  e.charId = charId;
  e.x = x;
  e.y = y;
  e.arg = arg;
  addEvent(std::move(e));
}

void MapState::startDust(int32_t x, int32_t y) {
  // New puffs go to the back, so the front one is the oldest; dropping it first keeps the list
  // within MAX_DUST.
  if (vDust.size() >= MAX_DUST) vDust.erase(vDust.begin());
  vDust.push_back({x, y, DUST_STEPS});
}

void MapState::updateDust() {
  // The test itself does the countdown, so one call ages every puff by one step and removes those
  // that reach zero.
  std::erase_if(vDust, [](Dust& d) { return --d.life <= 0; });
}

}  // namespace kvo
