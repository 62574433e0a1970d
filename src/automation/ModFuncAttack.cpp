#include "automation/ModFunc.h"
// Automatic attack on the focused target and automatic revive, both on the frame thread from
// the hub's scheduler.
#include <cstdlib>

#include "game/Fighting.h"
#include "protocol/Service.h"
#include "world/Char.h"
#include "world/Mob.h"
#include "world/World.h"

namespace kvo {

namespace {

// The cannot-use mark an attack sets lasts the skill's cool-down.
void releaseCoolDownMark(Skill& skill, int64_t now) {
  if (skill.paintCanNotUseSkill && now - skill.lastTimeUseThisSkill >= skill.coolDown)
    skill.paintCanNotUseSkill = false;
}

}  // namespace

void ModFunc::AutoAttack() {
  const auto mine = me();
  if (p_.world.isLoadingMap || mine->meDead || mine->statusMe == Char::A_DEADFLY || mine->statusMe == Char::A_DEAD)
    return;
  const auto skill = mine->myskill;
  if (!skill || !skill->template_) return;
  const SkillTemplate& t = *skill->template_;
  if (t.type != Fighting::TYPE_ATTACK || t.id == Fighting::TEMPLATE_CHARGE_A || t.id == Fighting::TEMPLATE_CHARGE_B)
    return;
  const int64_t at = now();
  releaseCoolDownMark(*skill, at);
  if (skill->paintCanNotUseSkill || at - lastAutoAttack < AUTO_ATTACK_MS) return;
  // A monster counts where it spawned: it wanders back there.
  const int32_t reach = 2 * skill->dx;
  const auto mob = mine->mobFocus.lock();
  const auto other = mine->charFocus.lock();
  if (mob && p_.fighting.isMeCanAttackMob(mob.get()) && std::abs(mob->xFirst - mine->cx) < reach) {
    AttackMob(mob);
    SetUsedSkill(*skill);
  } else if (other && p_.fighting.isMeCanAttackOtherPlayer(*other) && std::abs(other->cx - mine->cx) < reach) {
    AttackChar();
    SetUsedSkill(*skill);
  }
  lastAutoAttack = at;
}

void ModFunc::AutoHoiSinh() {
  const auto mine = me();
  if (mine->cHP <= 0 || mine->statusMe == Char::A_DEAD) p_.service.wakeUpFromDead();
}

}  // namespace kvo
