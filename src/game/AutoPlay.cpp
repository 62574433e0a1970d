/*
 * Plays one round of simple fighting for the own character: feed it, secure a target, choose a
 * skill and fire it. The order matters, because the skill is fired at the focus that target has
 * just settled, and feeding comes first so that it also happens in rounds that fire nothing.
 * Firing itself is left to Fighting, so its rules on reach, mana and cool-down still apply. run
 * does not test isAutoPlay, the flag that stopOnMovement clears and Fighting sets when a monster
 * is attacked.
 */
#include "game/AutoPlay.h"

#include <algorithm>
#include <array>

#include "game/Actions.h"
#include "game/Fighting.h"
#include "game/InputBinder.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Skill.h"
#include "world/SkillTemplate.h"
#include "world/World.h"
#include "world/formats/FightRules.h"

namespace kvo {

namespace {

constexpr int32_t RESTORATIVE_TYPE = 6;
// Skills the auto-play never picks: the charge skills and the ones that do not hit.
constexpr std::array<int32_t, 5> PASSED_OVER = {10, 11, 14, 23, 7};

// Summoned monsters are left out, so the search for a target passes over them even when they are
// alive.
bool isAlive(const Mob& m) { return m.status >= Mob::MA_STANDWAIT && m.hp >= 1 && !m.isMobMe; }

}  // namespace

AutoPlay::AutoPlay(World& world, MapState& map, Service& service, Actions& actions, Fighting& fighting)
    : world_(world), map_(map), service_(service), actions_(actions), fighting_(fighting) {}

void AutoPlay::run(int32_t gameTick, bool isTouch) {
  // Counted before the checks, so the wait also runs down in rounds where the character may not
  // act. After a shot sets 2, the next run brings it to 1 and fires nothing, and the one after
  // reaches 0 and may fire.
  if (timeSkill > 0) --timeSkill;
  if (!mayAct()) return;
  const auto& mobs = map_.vMob;
  if (std::none_of(mobs.begin(), mobs.end(), [](const auto& m) { return m && m->status > Mob::MA_DEADFLY; })) return;
  feed(gameTick);
  if (!target() || timeSkill != 0) return;
  const auto skill = chooseSkill(isTouch);
  if (!skill) return;
  // Choosing a skill other than the last one merely selects it; the double tap that follows is
  // what fires at the focused monster.
  fighting_.doSelectSkill(skill, true);
  fighting_.doDoubleClickToObj(MapObject{world_.myCharz()->mobFocus.lock()});
  timeSkill = 2;  // counted down at the start of each run: the next one waits
}

void AutoPlay::stopOnMovement(const InputBinder& input) {
  for (const InputAction action : MOVEMENT_ACTIONS)
    if (input.pressed(action) || input.held(action)) map_.isAutoPlay = false;
}

bool AutoPlay::mayAct() const {
  if (!map_.canAutoPlay || map_.isChangeZone) return false;
  const auto me = world_.myCharz();
  if (me->statusMe == Char::A_DEAD || me->statusMe == Char::A_DEADFLY) return false;
  return !me->isCharge && !me->isFlyAndCharge && !fighting_.isUseChargeSkill();
}

void AutoPlay::feed(int32_t gameTick) {
  const auto me = world_.myCharz();
  const auto& bag = me->arrItemBag;
  const bool hasRestorative =
      std::any_of(bag.begin(), bag.end(), [](const auto& item) { return item && item->type() == RESTORATIVE_TYPE; });
  if (!hasRestorative && gameTick % BEANS_EVERY == 0) service_.requestPean();
  // The shares are whole numbers: with a full value of 1000 the limit is 200, with 99 it is 19.
  // Either value at its limit is enough.
  if (me->cHP <= me->cHPFull * LOW_PERCENT / 100 || me->cMP <= me->cMPFull * LOW_PERCENT / 100) fighting_.doUseHP();
}

bool AutoPlay::target() {
  const auto me = world_.myCharz();
  const auto focus = me->mobFocus.lock();
  if (!focus || focus->isMobMe) {
    // The first living monster in list order is taken, not the nearest. The character is put on
    // its spot, and the report then tells the server of the jump.
    for (const auto& m : map_.vMob) {
      if (!m || !isAlive(*m)) continue;
      me->mobFocus = m;
      me->cx = m->x;
      me->cy = m->y;
      actions_.charMove();
      break;
    }
  } else if (focus->hp < 1 || focus->status == Mob::MA_INHELL || focus->status == Mob::MA_DEADFLY) {
    // A fallen target is just dropped, so this run ends without firing and the next one looks for
    // a new monster.
    me->mobFocus.reset();
  }
  return me->mobFocus.lock() != nullptr;
}

std::shared_ptr<Skill> AutoPlay::chooseSkill(bool isTouch) const {
  // While a skill animation runs every slot is passed over.
  if (world_.myCharz()->skillPaint) return nullptr;
  const auto& slots = isTouch ? map_.skillSlots.onScreenSkill : map_.skillSlots.keySkill;
  std::shared_ptr<Skill> best;
  for (const auto& skill : slots)
    if (skill && usable(*skill, isTouch) && (!best || skill->coolDown > best->coolDown)) best = skill;
  return best;
}

// The cannot-use mark stands on a skill that is cooling down, whether or not it is drawn.
bool AutoPlay::usable(const Skill& skill, bool onScreenSlot) const {
  if (!skill.template_ || skill.paintCanNotUseSkill || isCoolingDown(skill, mSystem::currentTimeMillis())) return false;
  const SkillTemplate& t = *skill.template_;
  if (std::find(PASSED_OVER.begin(), PASSED_OVER.end(), t.id) != PASSED_OVER.end()) return false;
  if (onScreenSlot && t.type == Fighting::TYPE_SPECIAL) return false;
  const auto me = world_.myCharz();
  // Mana use type 2 asks for a single point here; the other types go through the common rule with
  // the skill's cost and the full KI.
  const int64_t need = t.manaUseType == 2 ? 1 : formats::manaNeed(t.manaUseType, skill.manaUse, me->cMPFull);
  return me->cMP >= need;
}

}  // namespace kvo
