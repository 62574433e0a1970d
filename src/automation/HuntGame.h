#pragma once
// What mob picking reads from the game around it and asks of it: the own character and the
// map's lists, the clock, the timed effects, the skill slots, and the requests and moves it
// makes. The hunting's variant implements it; the decisions stay free of the variant.
#include <cstdint>
#include <memory>
#include <vector>

#include "world/Char.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/MobTemplate.h"
#include "world/Skill.h"

namespace kvo {

class HuntGame {
 public:
  virtual ~HuntGame() = default;

  virtual Char& me() = 0;
  virtual const std::vector<std::shared_ptr<ItemMap>>& items() const = 0;  // vItemMap, in order
  virtual const std::vector<std::shared_ptr<Mob>>& mobs() const = 0;       // vMob
  virtual const std::vector<std::shared_ptr<Char>>& chars() const = 0;     // vCharInMap
  virtual const MobTemplate* mobTemplate(const Mob& m) const = 0;
  virtual int64_t now() const = 0;
  virtual int gameTick() const = 0;
  virtual bool hasTimedEffect(int16_t icon) const = 0;  // ItemTime.isExistItem
  virtual int32_t hpPotion() const = 0;
  virtual bool canAttack(const Char& other) const = 0;  // isMeCanAttackOtherPlayer

  // Skills: the slot arrays in the order the device tries them, and the character's own
  // skill of a template id (null when it has none).
  virtual std::vector<std::shared_ptr<Skill>> firstSlots() const = 0;
  virtual std::vector<std::shared_ptr<Skill>> otherSlots() const = 0;
  virtual std::shared_ptr<Skill> skillOf(int8_t templateId) const = 0;
  virtual bool skillInfoShown() const = 0;  // skillInfoPaint not empty

  virtual void useHp() = 0;                                   // doUseHP
  virtual void pickItem(int32_t itemMapID) = 0;
  virtual void charMove() = 0;                                // reports cx, cy
  virtual void moveTo(int x, int y) = 0;                      // the hub's jump
  virtual void movePoint(int x, int y) = 0;                   // walk there (currentMovePoint)
  virtual void attackMob(const std::shared_ptr<Mob>& m) = 0;  // the hub's AttackMob
  virtual void doubleTap(const std::shared_ptr<Mob>& m) = 0;  // the hub's DoDoubleClickToObj
  virtual void doubleTap(const std::shared_ptr<Char>& c) = 0;
  virtual void selectSkill(const std::shared_ptr<Skill>& s) = 0;  // doSelectSkill(s, true)
  virtual void focus(const std::shared_ptr<Mob>& m) = 0;          // FocusManualTo
  // Terrain: whether the tile under the pixel has the surface flag, and the map's height.
  virtual bool isSurface(int px, int py) const = 0;
  virtual int mapHeight() const = 0;
};

}  // namespace kvo
