/*
 * Applies reported events to a character: new positions, a chosen target, a skill animation, death
 * and revival. moveTo queues a point and sets A_NOTHING, the state in which Char::update walks
 * vMovePoints for characters other than the own one, while setPos, waitToDie and the far branch of
 * moveTo place the character at once and empty that queue. setSkillPaint arms an attack;
 * updateSkillPaint, run by Char::update in each step, sends it and ends the animation.
 */
#include "world/Char.h"

#include <cstdlib>

#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/MotionStep.h"
#include "world/Npc.h"
#include "world/SkillPaint.h"
#include "world/formats/FightRules.h"

namespace kvo {

namespace {
constexpr size_t MAX_INFO_LINES = 20;
// Moves queue up only until the motion step walks them; a flood keeps the newest.
constexpr int MAX_MOVE_POINTS = 64;
enum FocusKind { FOCUS_MOB, FOCUS_CHAR, FOCUS_NPC, FOCUS_ITEM };
}  // namespace

void Char::moveTo(int32_t toX, int32_t toY, int32_t type) {
  const int32_t dx = toX - cx, dy = toY - cy;
  // The limits differ: 100 across or 300 up or down is still walked, 101 or 301 jumps.
  if (type == 1 || std::abs(dx) > 100 || std::abs(dy) >= 301) {
    // Too far to walk: jump there, leaving a shadow behind for a moment.
    shadowX = cx;
    shadowY = cy;
    shadowLife = 10;
    cx = toX;
    cy = toY;
    vMovePoints.removeAllElements();
    hasCurrentMovePoint = false;
    cp3 = 0;
    statusMe = A_NOTHING;
    cf = 25;
    return;
  }
  MovePoint p;
  p.xEnd = toX;
  p.yEnd = toY;
  if (dx == 0 && dy == 0) {
    p.status = 1;
    p.dir = 0;
  } else if (dy == 0) {
    p.status = 2;
    p.dir = dx > 0 ? 1 : -1;
  } else {
    // y grows downward: from (100, 240) to (150, 192) dy is -48, so the point is a rise, status 3,
    // with dir 1.
    p.status = dy < 0 ? 3 : 4;
    p.dir = dx >= 1 ? 1 : dx < 0 ? -1 : 0;
  }
  if (vMovePoints.size() >= MAX_MOVE_POINTS) vMovePoints.removeElementAt(0);
  vMovePoints.addElement(p);
  // A second point queued before the next step finds A_NOTHING here and must not overwrite the
  // saved state, which updateMovePoints reads to recognise a flight.
  if (statusMe != A_NOTHING) statusBeforeNothing = statusMe;
  cp3 = 0;
  statusMe = A_NOTHING;
}

void Char::clearFocus(int keep) {
  // The default -1 matches no kind, so all four targets are dropped.
  if (keep != FOCUS_MOB) mobFocus.reset();
  if (keep != FOCUS_CHAR) charFocus.reset();
  if (keep != FOCUS_NPC) npcFocus.reset();
  if (keep != FOCUS_ITEM) itemFocus.reset();
}

void Char::FocusManualTo(const std::shared_ptr<Mob>& m) {
  clearFocus(FOCUS_MOB);
  mobFocus = m;
}

void Char::FocusManualTo(const std::shared_ptr<Char>& c) {
  clearFocus(FOCUS_CHAR);
  charFocus = c;
}

void Char::FocusManualTo(const std::shared_ptr<Npc>& n) {
  clearFocus(FOCUS_NPC);
  npcFocus = n;
}

void Char::FocusManualTo(const std::shared_ptr<ItemMap>& i) {
  clearFocus(FOCUS_ITEM);
  itemFocus = i;
}

bool Char::isMeCanAttackOtherPlayer(const Char& c, formats::MapKind map) const {
  if (&c == this) return false;
  auto fighter = [](const Char& ch) { return formats::Fighter{ch.charID, ch.cTypePk, ch.cFlag, ch.killCharId}; };
  return formats::canAttackPlayer(fighter(*this), fighter(c), map);
}

void Char::setSkillPaint(const formats::SkillPaintInfo* info, int32_t sType) {
  static const formats::SkillPaintInfo standIn{};
  skillPaint = std::make_shared<SkillPaint>(info ? *info : standIn, sType == 1);
  hasSendAttack = false;
  isAttack = true;
}

void Char::updateSkillPaint(StepContext& ctx) {
  if (!skillPaint) return;
  // step() stands first so the animation advances for every character and also after the attack
  // has gone out.
  if (skillPaint->step() && me && !hasSendAttack) {
    hasSendAttack = true;
    ctx.intents.emplace_back(intent::Attack{});
  }
  if (!skillPaint->finished()) return;
  skillPaint.reset();
  isAttack = false;
  // A skill started in a fall or flight leaves that state as it is.
  if (statusMe == A_ATTK) statusMe = A_STAND;
}

void Char::addInfo(const std::string& text) {
  chatPopup = text;
  infoLines.push_back(text);
  if (infoLines.size() > MAX_INFO_LINES) infoLines.erase(infoLines.begin());
}

std::shared_ptr<Skill> Char::getSkill(const SkillTemplate& t) const {
  for (const auto& s : vSkill)
    if (s && s->template_ && s->template_->id == t.id) return s;
  return nullptr;
}

void Char::setPos(int32_t x, int32_t y, int32_t kind) {
  cx = xSd = x;
  cy = ySd = y;
  vMovePoints.removeAllElements();
  hasCurrentMovePoint = false;
  if (kind != 0) statusMe = A_FALL;
}

void Char::waitToDie(int32_t x, int32_t y) {
  cx = xSd = x;
  cy = ySd = y;
  cHP = 0;
  isDie = true;
  statusMe = A_DEADFLY;
  vMovePoints.removeAllElements();
  // The dead do not finish their blow: no attack leaves at its hit, and the keys are free
  // for the way back.
  skillPaint.reset();
  isAttack = false;
}

void Char::liveFromDead() {
  isDie = false;
  meDead = false;
  meLive = true;
  statusMe = A_STAND;
  // waitToDie left 0 here; health already set above zero is kept.
  if (cHP <= 0) cHP = cHPFull;
  cHPShow = cHP;
}

void Char::applyBagEffect() {
  bagEffect = (bag >= BAG_EFFECT_MIN && bag <= BAG_EFFECT_MAX) ? bag : -1;
}

void Char::refreshMoneyStrings() {
  xuStr = std::to_string(xu);
  luongStr = std::to_string(luong);
  luongKhoaStr = std::to_string(luongKhoa);
}

}  // namespace kvo
