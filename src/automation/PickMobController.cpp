/*
 * Plays one turn of the hunt per Update: nothing while a wait runs or the character is dead,
 * otherwise a potion if low, then item picking, then monsters or else players. Wait does not
 * block; it makes later Updates return early, and so sets the pace. A hunting turn keeps or
 * chooses a focus, picks a skill, and then approaches or strikes. Settings come from s_, while the
 * world is read and acted on through game_.
 */
#include "automation/PickMobController.h"

#include <algorithm>
#include <cstdlib>

namespace kvo {

namespace {

constexpr int32_t SKILL_ATTACK = 1, SKILL_BUFF = 2, SKILL_ALONE = 3, SKILL_SPECIAL = 4;
constexpr int8_t NEVER_ATTACKS[] = {7, 10, 11, 14, 23, 27, 28};
constexpr int STEP_PX = 24;
constexpr int MOB_TYPE_FLYING = 4;

template <typename T>
bool holds(const std::vector<T>& list, int64_t v) {
  return std::find(list.begin(), list.end(), static_cast<T>(v)) != list.end();
}

int64_t isqrt(int64_t v) {
  // Counts up from zero, so the cost grows with the root; the result is rounded down, as 200 gives
  // 14.
  int64_t r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Res.distance: the integer square root of the squared distance.
int64_t distance(int x1, int y1, int x2, int y2) {
  const int64_t dx = x1 - x2, dy = y1 - y2;
  return isqrt(dx * dx + dy * dy);
}

// The -1 for a missing template equals none of the SKILL_ types.
int32_t typeOf(const Skill& s) { return s.template_ ? s.template_->type : -1; }
int8_t idOf(const Skill& s) { return s.template_ ? s.template_->id : int8_t{-1}; }

}  // namespace

// A new wait replaces the running one; the times do not add up.
void PickMobController::Wait(int ms) {
  IsWait = true;
  TimeStartWait = game_.now();
  TimeWait = ms;
}

bool PickMobController::IsWaiting() {
  if (IsWait && game_.now() - TimeStartWait >= TimeWait) IsWait = false;
  return IsWait;
}

void PickMobController::Update() {
  if (IsWaiting()) return;
  Char& me = game_.me();
  if (me.statusMe == STATUS_DEAD || me.cHP < 1) return;
  // Either bar is enough: with HpBuff 20 and 1000 full HP, a potion is used at 200 or less. The
  // turn then goes on.
  if (game_.hpPotion() >= 1 && (me.cHP <= me.cHPFull * s_.HpBuff / 100 || me.cMP <= me.cMPFull * s_.MpBuff / 100)) game_.useHp();
  // A true result uses up the turn, so hunting rests until the list of items is done.
  if (s_.IsAutoPickItems && pickTurn()) return;
  if (s_.tanSat)
    massacreMonsters();
  else if (s_.tsPlayer)
    massacrePlayers();
}

// Works in two phases kept between turns: one turn gathers the list, later ones handle one entry
// each. When the list runs out, a 100 ms wait comes before the next scan.
bool PickMobController::pickTurn() {
  if (IsPickingItems) {
    if (IndexItemPick >= ItemPicks.size()) {
      IsPickingItems = false;
      Wait(100);
      return true;
    }
    const auto& item = ItemPicks[IndexItemPick];
    const auto& here = game_.items();
    // The item may have left the ground since the list was made, so it is looked up again before
    // asking for it. The 500 ms wait follows either way.
    if (std::find(here.begin(), here.end(), item) != here.end()) {
      game_.pickItem(item->itemMapID);
      ++item->countAutoPick;
    }
    Wait(500);
    ++IndexItemPick;
    return true;
  }
  ItemPicks.clear();
  IndexItemPick = 0;
  for (const auto& item : game_.items())
    if (item && GetTypePickItem(*item) != TpyePickItem::CanNotPickItem) ItemPicks.push_back(item);
  IsPickingItems = !ItemPicks.empty();
  return IsPickingItems;
}

TpyePickItem PickMobController::GetTypePickItem(const ItemMap& item) const {
  const Char& me = game_.me();
  // An item with owner -1 is free to take; another player's needs IsPickItemsAll.
  if (item.playerId != -1 && item.playerId != me.charID && !s_.IsPickItemsAll) return TpyePickItem::CanNotPickItem;
  if (s_.IsLimitTimesPickItem && item.countAutoPick > s_.TimesAutoPickItemMax) return TpyePickItem::CanNotPickItem;
  if (!FilterItemPick(item)) return TpyePickItem::CanNotPickItem;
  if (s_.IsPickItemsDis) return TpyePickItem::PickItemNormal;
  // pickTurn only tells CanNotPickItem from the rest, so an item out of reach is still requested
  // when tele() or tanSat holds.
  if (std::abs(me.cx - item.x) <= PICK_REACH_X && std::abs(me.cy - item.y) < PICK_REACH_Y) return TpyePickItem::PickItemNormal;
  if (tele()) return TpyePickItem::PickItemTDLT;
  return s_.tanSat ? TpyePickItem::PickItemTanSat : TpyePickItem::CanNotPickItem;
}

bool PickMobController::FilterItemPick(const ItemMap& item) const {
  const int id = item.template_ ? item.template_->id : -1, type = item.template_ ? item.template_->type : -1;
  // An empty list sets no limit. An item has to pass all four checks, so a block wins over a pick.
  if (!s_.IdItemPicks.empty() && !holds(s_.IdItemPicks, id)) return false;
  if (!s_.IdItemBlocks.empty() && holds(s_.IdItemBlocks, id)) return false;
  if (!s_.TypeItemPicks.empty() && !holds(s_.TypeItemPicks, type)) return false;
  if (!s_.TypeItemBlock.empty() && holds(s_.TypeItemBlock, type)) return false;
  return true;
}

bool PickMobController::FilterMobTanSat(const Mob& m) const {
  if (!s_.IdMobsTanSat.empty() && !holds(s_.IdMobsTanSat, m.mobId)) return false;
  if (!s_.TypeMobsTanSat.empty() && !holds(s_.TypeMobsTanSat, m.templateId)) return false;
  return !m.isMobMe;
}

bool PickMobController::IsMobTanSat(const Mob& m) const {
  if (m.status < Mob::MA_STANDWAIT || m.hp < 1 || m.isMobMe) return false;
  if (s_.neSieuQuai && !tele() && m.levelBoss != 0) return false;
  return FilterMobTanSat(m);
}

// Tells whether a monster's spot is worth waiting at. With neSieuQuai on and tele() false, strong
// kinds get a further test: one with a levelBoss counts only if some monster with countDie 10 is
// down, and it takes over that one's lastDie, which GetMobNext sorts by. One without a levelBoss
// is passed over while it is itself in that state.
bool PickMobController::IsMobNext(Mob& m) const {
  if (m.isMobMe || !FilterMobTanSat(m)) return false;
  const MobTemplate* t = game_.mobTemplate(m);
  if (!s_.neSieuQuai || tele() || !t || t->hp < SUPER_MONSTER_HP) return true;
  const auto waitedFor = [](const Mob& o) { return o.countDie == 10 && o.status < Mob::MA_STANDWAIT; };
  if (m.levelBoss != 0) {
    for (const auto& o : game_.mobs()) {
      if (!o || !waitedFor(*o)) continue;
      m.lastDie = o->lastDie;
      return true;
    }
    return false;
  }
  return !waitedFor(m);
}

std::shared_ptr<Mob> PickMobController::GetMobTanSat() const {
  const Char& me = game_.me();
  std::shared_ptr<Mob> best;
  int64_t bestDistance = 0;
  for (const auto& m : game_.mobs()) {
    if (!m || !IsMobTanSat(*m)) continue;
    // Measured to the monster's home point, not where it is now. Squares are enough for comparing,
    // and on a tie the earlier one in the list stays.
    const int64_t dx = m->xFirst - me.cx, dy = m->yFirst - me.cy, d = dx * dx + dy * dy;
    if (!best || d < bestDistance) {
      best = m;
      bestDistance = d;
    }
  }
  return best;
}

std::shared_ptr<Mob> PickMobController::GetMobNext() const {
  std::shared_ptr<Mob> best;
  for (const auto& m : game_.mobs()) {
    // A lastDie still in the future is skipped; among the others the oldest wins.
    if (!m || !IsMobNext(*m) || m->lastDie >= game_.now()) continue;
    if (!best || m->lastDie < best->lastDie) best = m;
  }
  return best;
}

std::shared_ptr<Char> PickMobController::GetCharTanSat() const {
  std::shared_ptr<Char> last;
  for (const auto& c : game_.chars())
    if (c && IsCharTanSat(*c)) last = c;
  return last;
}

bool PickMobController::IsValidAttackSkill(const Skill& s) {
  if (!s.template_ || std::find(std::begin(NEVER_ATTACKS), std::end(NEVER_ATTACKS), idOf(s)) != std::end(NEVER_ATTACKS)) return false;
  const int32_t type = typeOf(s);
  if (type == SKILL_BUFF || type == SKILL_SPECIAL) return false;
  return type == SKILL_ATTACK || type == SKILL_ALONE;
}

// With nothing kept yet, a wins even if it cannot be used, so callers must check the final choice.
// Between two usable skills the longer cooldown wins, except that id 9 beats 0 and 17 beats 2
// regardless.
bool PickMobController::IsSkillBetter(Skill* a, Skill* b) const {
  if (!a) return false;
  if (!b) return true;
  if (!CanUseSkill(*a)) return false;
  if (!CanUseSkill(*b)) return true;
  return (idOf(*a) == 9 && idOf(*b) == 0) || (idOf(*a) == 17 && idOf(*b) == 2) || a->coolDown > b->coolDown;
}

bool PickMobController::CanUseSkill(Skill& s) const {
  // Also clears the flag once the cooldown is over: a 1000 ms cooldown ends at 1026 ms. A skill
  // whose flag is not set passes straight to the mana check.
  if (game_.now() - s.lastTimeUseThisSkill > s.coolDown + 25)
    s.paintCanNotUseSkill = false;
  else if (s.paintCanNotUseSkill)
    return false;
  return game_.me().cMP >= GetManaUseSkill(s);
}

int64_t PickMobController::GetManaUseSkill(const Skill& s) const {
  const int32_t kind = s.template_ ? s.template_->manaUseType : 0;
  if (kind == 2) return 1;
  // A percentage of full mana: manaUse 10 with 2000 full costs 200.
  if (kind == 1) return game_.me().cMPFull * s.manaUse / 100;
  return s.manaUse;
}

void PickMobController::keepBetter(const std::vector<std::shared_ptr<Skill>>& slots, std::shared_ptr<Skill>& kept) const {
  for (const auto& slot : slots)
    if (slot && IsValidAttackSkill(*slot) && IsSkillBetter(slot.get(), kept.get())) kept = slot;
}

std::shared_ptr<Skill> PickMobController::GetSkillAttack() const {
  std::shared_ptr<Skill> kept;
  keepBetter(game_.firstSlots(), kept);
  // A later group is searched only when the earlier ones gave nothing; a valid skill that is
  // merely cooling down still stops the search.
  if (!kept) keepBetter(game_.otherSlots(), kept);
  if (!kept) {
    std::vector<std::shared_ptr<Skill>> base;
    for (int8_t id : s_.IdSkillsTanSat) base.push_back(game_.skillOf(id));
    keepBetter(base, kept);
  }
  return kept;
}

// A dx of 100 gives a reach of 85; a dx of 50 would give 35 and is raised to 48.
int PickMobController::reachOf(const Skill& s) { return std::max(48, s.dx - 15); }

bool PickMobController::far(int x, int y) {
  const Char& me = game_.me();
  // On both axes an offset of 19 is near and 20 is far.
  return std::abs(x - me.cx) > 19 || std::abs(y - me.cy) >= 20;
}

void PickMobController::approach(int x, int y) {
  if (s_.telePem) {
    if (far(x, y)) game_.moveTo(x, y);
    return;
  }
  Move(x, y);
  Wait(100);
}

void PickMobController::massacreMonsters() {
  Char& me = game_.me();
  if (me.isCharge) {
    Wait(100);
    return;
  }
  auto target = me.mobFocus.lock();
  // The old focus is dropped once it is dead or no longer fits the filters, and a new one is
  // sought in the same turn.
  if (target && !IsMobTanSat(*target)) target.reset();
  if (!target) target = GetMobTanSat();
  me.mobFocus = target;
  if (tele()) {
    if (!target) {
      Wait(100);
    } else if (s_.telePem) {
      if (far(target->xFirst, target->yFirst)) game_.moveTo(target->xFirst, target->yFirst);
    } else {
      // Standing on the home point makes the distance in attack zero, so the strike is not held up
      // by reach.
      me.cx = target->xFirst;
      me.cy = target->yFirst;
      game_.charMove();
      attack(target);
    }
    return;
  }
  if (target) {
    attack(target);
    return;
  }
  // Nothing alive to hit: go to the home point of a monster expected back.
  auto next = GetMobNext();
  if (!next) {
    Wait(100);
    return;
  }
  game_.focus(next);
  approach(next->xFirst, next->yFirst);
}

void PickMobController::attack(const std::shared_ptr<Mob>& m) {
  Char& me = game_.me();
  if (game_.skillInfoShown()) {
    Wait(100);
    return;
  }
  auto skill = GetSkillAttack();
  // GetSkillAttack can return a skill that is not ready, hence the second check.
  if (!skill || !CanUseSkill(*skill)) {
    Wait(100);
    return;
  }
  m->x = m->xFirst;
  m->y = m->yFirst;
  if (skill != me.myskill) game_.selectSkill(skill);
  if (distance(m->xFirst, m->yFirst, me.cx, me.cy) > reachOf(*skill)) {
    approach(m->xFirst, m->yFirst);
    return;
  }
  const MobTemplate* t = game_.mobTemplate(*m);
  if (game_.gameTick() % 50 == 0 && t && t->type == MOB_TYPE_FLYING) game_.moveTo(m->xFirst, m->yFirst + 1);
  // The cooldown is stamped here for SKILL_ATTACK; a SKILL_ALONE skill goes through doubleTap and
  // is not stamped here.
  if (typeOf(*skill) == SKILL_ATTACK) {
    game_.attackMob(m);
    skill->paintCanNotUseSkill = true;
    skill->lastTimeUseThisSkill = game_.now();
  } else if (typeOf(*skill) == SKILL_ALONE) {
    game_.doubleTap(m);
  }
  Wait(100);
}

void PickMobController::massacrePlayers() {
  Char& me = game_.me();
  if (me.isCharge) {
    Wait(100);
    return;
  }
  auto target = me.charFocus.lock();
  if (target && !IsCharTanSat(*target)) target.reset();
  if (!target) {
    target = GetCharTanSat();
    me.charFocus = target;
    if (!target) {
      Wait(100);
      return;
    }
    // With telePem the turn ends after the move, and the focus just set lets the next turn strike;
    // otherwise the character is placed on the target and goes on at once.
    if (s_.telePem) {
      if (far(target->cx, target->cy)) game_.moveTo(target->cx, target->cy);
      return;
    }
    me.cx = target->cx;
    me.cy = target->cy;
    game_.charMove();
  }
  if (game_.skillInfoShown()) {
    Wait(100);
    return;
  }
  auto skill = GetSkillAttack();
  if (!skill || skill->paintCanNotUseSkill) {
    Wait(100);
    return;
  }
  if (skill != me.myskill) game_.selectSkill(skill);
  if (distance(target->cx, target->cy, me.cx, me.cy) <= reachOf(*skill)) {
    game_.doubleTap(target);
    Wait(100);
  } else {
    approach(target->cx, target->cy);
  }
}

// Finds the surface in this column nearest the character's height, looking every 24 pixels. At cy
// 100, surfaces at 72 and 144 give 72; a tie keeps the upper one, and no surface gives -1.
int PickMobController::GetYsd(int x) const {
  const int cy = game_.me().cy;
  int best = -1;
  for (int y = STEP_PX; y < game_.mapHeight(); y += STEP_PX)
    if (game_.isSurface(x, y) && (best < 0 || std::abs(y - cy) < std::abs(best - cy))) best = y;
  return best;
}

// Smaller y is higher, so this looks for the highest ground on the way. Going from 100 to 172 it
// tries 172, 148 and 124, leaving out the start; with equal x no column is tried and {-1, map
// height} comes back.
std::pair<int, int> PickMobController::GetPointYsdMax(int xFrom, int xTo) const {
  int column = -1, height = game_.mapHeight();
  const int step = xFrom < xTo ? -STEP_PX : STEP_PX;
  for (int col = xTo; step < 0 ? col > xFrom : col < xFrom; col += step) {
    const int ysd = GetYsd(col);
    if (ysd < height) {
      height = ysd;
      column = col;
    }
  }
  return {column, height};
}

void PickMobController::Move(int x, int y) {
  if (!s_.vuotDiaHinh) {
    game_.movePoint(x, y);
    return;
  }
  const Char& me = game_.me();
  const auto [px, py] = GetPointYsdMax(me.cx, x);
  // Ground no higher than the target is no obstacle, so the walk is direct. Ground above the
  // character is climbed first; in between, the walk is direct only from standing or running.
  if (py >= y)
    game_.movePoint(x, y);
  else if (py < me.cy)
    game_.movePoint(px, py);
  else if (me.statusMe == Char::A_STAND || me.statusMe == Char::A_RUN)
    game_.movePoint(x, y);
  else
    game_.movePoint(px, py);
}

}  // namespace kvo
