/*
 * Answers mob picking's questions from the live world, map and tile data, and passes its requests
 * on to the fight, the actions or the hub. No decision about what to hunt is made here: apart from
 * the choice of slot order and the lookup of an item by id, the methods forward straight to one
 * object. Nothing is cached, so each answer is as fresh as the object behind it.
 */
#include "automation/HuntPlay.h"

#include "automation/ModFunc.h"
#include "game/Actions.h"
#include "game/Fighting.h"
#include "platform/base/mSystem.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int SURFACE_FLAG = 2;

std::vector<std::shared_ptr<Skill>> slotsOf(const SkillSlots::Slots& slots) { return {slots.begin(), slots.end()}; }

}  // namespace

// Needs the own character to exist already, since a reference cannot stand for none.
Char& HuntPlay::me() { return *world_.myCharz(); }
// This and the next two lists are the map's own, not copies, so a change to the map shows in them
// at once. A caller that removes entries while walking one must allow for that.
const std::vector<std::shared_ptr<ItemMap>>& HuntPlay::items() const { return map_.vItemMap.items(); }
const std::vector<std::shared_ptr<Mob>>& HuntPlay::mobs() const { return map_.vMob.items(); }
const std::vector<std::shared_ptr<Char>>& HuntPlay::chars() const { return map_.vCharInMap.items(); }

const MobTemplate* HuntPlay::mobTemplate(const Mob& m) const { return m.getTemplate(world_.arrMobTemplate); }

int64_t HuntPlay::now() const { return mSystem::currentTimeMillis(); }
// The game's steps at 50 a second, counted from the game clock.
int HuntPlay::gameTick() const { return static_cast<int>(now() / 20); }
bool HuntPlay::hasTimedEffect(int16_t icon) const { return hub_.isExistItemTime(icon); }
int32_t HuntPlay::hpPotion() const { return map_.hpPotion; }
bool HuntPlay::canAttack(const Char& other) const { return fighting_.isMeCanAttackOtherPlayer(other); }

// A desktop build tries the key slots first, a touch one the on-screen slots.
std::vector<std::shared_ptr<Skill>> HuntPlay::firstSlots() const {
  const auto& s = map_.skillSlots;
  // The on-screen slots come first only on a host that has touch and is not a PC; a PC with a
  // touch screen still starts with the keys.
  return slotsOf(!host_.isPC() && host_.isTouch() ? s.onScreenSkill : s.keySkill);
}
std::vector<std::shared_ptr<Skill>> HuntPlay::otherSlots() const {
  const auto& s = map_.skillSlots;
  // The same test as in firstSlots() with the results swapped. The two must change together, or
  // one set would be tried twice and the other not at all.
  return slotsOf(!host_.isPC() && host_.isTouch() ? s.keySkill : s.onScreenSkill);
}

std::shared_ptr<Skill> HuntPlay::skillOf(int8_t templateId) const {
  // Searches the character's own skills and not the slots, so a skill placed in no slot is found
  // as well.
  return skillOfTemplate(world_.myCharz()->vSkill, templateId);
}

void HuntPlay::useHp() { fighting_.doUseHP(); }
void HuntPlay::pickItem(int32_t itemMapID) {
  // The item may have left the map since it was chosen; then the id finds nothing and no request
  // goes out.
  if (const auto item = map_.findItemMap(itemMapID)) actions_.pickItem(*item);
}
void HuntPlay::charMove() { actions_.charMove(); }
void HuntPlay::moveTo(int x, int y) { hub_.MoveTo(x, y); }
void HuntPlay::movePoint(int x, int y) { actions_.walkTo(x, y); }
void HuntPlay::attackMob(const std::shared_ptr<Mob>& m) { hub_.AttackMob(m); }
void HuntPlay::doubleTap(const std::shared_ptr<Mob>& m) { fighting_.doDoubleClickToObj(m); }
void HuntPlay::doubleTap(const std::shared_ptr<Char>& c) { fighting_.doDoubleClickToObj(c); }
void HuntPlay::selectSkill(const std::shared_ptr<Skill>& s) { fighting_.doSelectSkill(s, true); }
void HuntPlay::focus(const std::shared_ptr<Mob>& m) { world_.myCharz()->FocusManualTo(m); }
bool HuntPlay::isSurface(int px, int py) const { return tileMap_.tileTypeAt(px, py, SURFACE_FLAG); }
int HuntPlay::mapHeight() const { return tileMap_.pxh; }

}  // namespace kvo
