/*
 * Decides what using a skill or the focused object leads to, and sends the request or starts the
 * animation for it. doFire is the centre: it may divert to an exit, and otherwise isAttack hands
 * the focus to the monster, NPC, player or item rule. A rule that finds its target too far away
 * starts a walk whose arrival calls doFire again, so the whole decision is taken afresh. The rules
 * share the character's selected skill and focus, the skill slots and map_.auto_. For an animated
 * skill the attack request is sent later, by Actions::attackAtHit.
 */
#include "game/Fighting.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "game/Actions.h"
#include "game/GameUi.h"
#include "game/MapTaps.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "text/mResources.h"
#include "world/BossMob.h"
#include "world/Char.h"
#include "world/ItemMap.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/PopUp.h"
#include "world/SkillPaint.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"
#include "world/formats/FightRules.h"

namespace kvo {

namespace {

// On map 51 doFire does nothing while an NPC is focused, and on both maps attackPlayer asks for no
// player menu.
constexpr int32_t MAP_NPC_DEAD = 51, MAP_NO_PLAYER_MENU = 52;
constexpr int32_t MAP_MODE_ONLY_A = 112, MAP_MODE_ONLY_B = 113;
constexpr int32_t ITEM_ASK_TO_PICK = 673;
constexpr int32_t NPC_REACH_X = 59, NPC_SNAP_Y = 41;
constexpr int32_t PLAYER_MENU_X = 59, PLAYER_MENU_Y = 39;
constexpr int32_t PICK_REACH_X = 40, PICK_REACH_Y = 40;
constexpr int32_t FLYING_GAP = 31;
constexpr int32_t CEILING_STEP = 5;
constexpr int32_t IN_AIR_HOLD = 20;

// The side of the target on which the character stands, not the way it looks. With the character
// at 100 and the target at 160 the result is -1, so 160 + -1 * 20 = 140 is a spot on the near
// side.
int32_t sideOf(const Char& me, int32_t targetX) { return me.cx < targetX ? -1 : 1; }

// For the same pair of positions the sign is the reverse of sideOf: a target to the right gives 1.
// An equal x faces right.
void faceTo(Char& me, int32_t x) { me.cdir = x < me.cx ? -1 : 1; }

struct ObjectAt {
  int32_t x = 0, y = 0;
};

// An empty pointer yields (0, 0). Monsters and items keep their place in x and y, players and NPCs
// in cx and cy.
ObjectAt positionOf(const MapObject& o) {
  return std::visit(
      [](const auto& obj) -> ObjectAt {
        using T = std::decay_t<decltype(obj)>;
        if (!obj) return {};
        if constexpr (std::is_same_v<T, std::shared_ptr<Mob>> || std::is_same_v<T, std::shared_ptr<ItemMap>>)
          return {obj->x, obj->y};
        else
          return {obj->cx, obj->cy};
      },
      o);
}

bool isBigBoss(const Mob& m) {
  const auto* b = dynamic_cast<const BossMob*>(&m);
  return b && (b->bossKind == BossMob::Kind::BigBoss || b->bossKind == BossMob::Kind::BigBoss2);
}

// The -1 stands for no skill or no template, which lets callers compare types and ids without a
// null test of their own.
int32_t templateTypeOf(const std::shared_ptr<Skill>& s) { return s && s->template_ ? s->template_->type : -1; }
int32_t templateIdOf(const std::shared_ptr<Skill>& s) { return s && s->template_ ? s->template_->id : -1; }

}  // namespace

Fighting::Fighting(World& world, MapState& map, TileMap& tileMap, PopUpList& popUps, Service& service,
                   Actions& actions, GameUi& ui, const mResources& texts)
    : world_(world), map_(map), tileMap_(tileMap), popUps_(popUps), service_(service), actions_(actions), ui_(ui),
      texts_(texts) {}

std::shared_ptr<Char> Fighting::me() const { return world_.myCharz(); }

bool Fighting::isSelecting(int32_t type) const { return templateTypeOf(me()->myskill) == type; }

void Fighting::step() {
  // talkToNpc sends no menu request until this has come down to 0.
  if (tMenuDelay > 0) --tMenuDelay;
}

// ---- the shortcut slots -------------------------------------------------------------------

void Fighting::doSetKeySkill(const SkillTemplate& t) {
  const auto skill = me()->getSkill(t);
  if (!skill) return;
  GameMenu menu;
  for (size_t i = 0; i < SkillSlots::MENU_ENTRIES; ++i) {
    // A caption table shorter than the number of slots leaves the remaining entries blank instead
    // of reading past its end.
    const std::string caption = i < texts_.key_skill_qwerty.size() ? texts_.key_skill_qwerty[i] : "";
    menu.entries.push_back({caption, false, [this, skill, i] { chooseSlot(ACTION_KEY_SLOT, skill, static_cast<int>(i)); }});
  }
  ui_.showMenu(std::move(menu));
}

void Fighting::doSetOnScreenSkill(const SkillTemplate& t) {
  const auto skill = me()->getSkill(t);
  if (!skill) return;
  GameMenu menu;
  const auto& slots = map_.skillSlots.onScreenSkill;
  for (size_t i = 0; i < SkillSlots::MENU_ENTRIES; ++i)
    menu.entries.push_back({texts_.into_place + std::to_string(i + 1), slots[i] != nullptr,
                            [this, skill, i] { chooseSlot(ACTION_ON_SCREEN_SLOT, skill, static_cast<int>(i)); }});
  ui_.showMenu(std::move(menu));
}

// The server gets the whole changed row of slots, not just the one that was set, and nothing when
// putOnSlot reports no change.
void Fighting::chooseSlot(int32_t action, const std::shared_ptr<Skill>& skill, int slot) {
  auto& slots = action == ACTION_KEY_SLOT ? map_.skillSlots.keySkill : map_.skillSlots.onScreenSkill;
  if (putOnSlot(slots, skill, slot)) service_.changeOnKeyScr(slotBytes(slots));
}

// ---- selecting and using a skill ----------------------------------------------------------

void Fighting::doSelectSkill(const std::shared_ptr<Skill>& skill, bool isShortcut) {
  const auto mine = me();
  // No quest restriction without quests: a world that sends none has no first steps to guard.
  const bool earlyQuest = mine->hasTask && mine->taskMaint.taskId < 2;
  if (mine->isCreateDark || isCharging() || earlyQuest) return;
  SkillSlots& slots = map_.skillSlots;
  mine->myskill = skill;
  auto finish = [&] {
    slots.lastSkill = skill;
    slots.selectedIndexSkill = -1;
    map_.auto_ = 0;
  };
  // Moving to another skill selects it without using it; choosing the same one again uses it.
  // After A, a press on B selects B and a second press on B goes on to the branches below.
  if (slots.lastSkill && slots.lastSkill != skill) {
    if (skill && skill->template_) service_.selectSkill(skill->template_->id);
    finish();
    return;
  }
  if (isSelecting(TYPE_SPECIAL)) {
    // A special skill is sent straight away, without a target and without the animation of doFire.
    sendNewAttack(static_cast<int16_t>(templateIdOf(skill)));
    finish();
    return;
  }
  if (isSelecting(TYPE_ALONE)) {
    doUseSkillNotFocus(skill);
    slots.lastSkill = skill;
    return;
  }
  slots.selectedIndexSkill = -1;
  if (!skill) return;
  // At this point lastSkill is either this skill or empty, since another one has returned above.
  // The request is therefore sent for the first skill chosen.
  if (slots.lastSkill != skill && skill->template_) service_.selectSkill(skill->template_->id);
  if (!mine->charFocus.lock() && isSelecting(TYPE_BUFF)) return;
  if (focusToAttack()) {
    // The true passes over the entrance test, so using a skill while standing in an exit does not
    // leave the map.
    doFire(isShortcut, true);
    doSeleckSkillFlag = true;
  }
  slots.lastSkill = skill;
}

bool Fighting::mapForbidsSkillWithoutMode() const {
  return (tileMap_.mapID == MAP_MODE_ONLY_A || tileMap_.mapID == MAP_MODE_ONLY_B) && me()->cTypePk == Char::PK_NORMAL;
}

// Unlike doSelectSkill, this selects and fires in one call, whatever skill was used last.
void Fighting::doUseSkill(const std::shared_ptr<Skill>& skill, bool isShortcut) {
  if (mapForbidsSkillWithoutMode()) return;
  if (templateTypeOf(skill) == TYPE_ALONE) {
    doUseSkillNotFocus(skill);
    return;
  }
  map_.skillSlots.selectedIndexSkill = -1;
  if (!skill) return;
  if (skill->template_) service_.selectSkill(skill->template_->id);
  me()->myskill = skill;
  doFire(isShortcut, true);
}

void Fighting::doUseSkillNotFocus(const std::shared_ptr<Skill>& skill) {
  if (mapForbidsSkillWithoutMode() || !checkSkillValid()) return;
  map_.skillSlots.selectedIndexSkill = -1;
  if (!skill) return;
  if (skill->template_) service_.selectSkill(skill->template_->id);
  const auto mine = me();
  mine->myskill = skill;
  useSkillNotFocus();
  mine->currentFireByShortcut = true;
  map_.auto_ = 0;
}

// Judges the skill in the character's hand and tells the player the reason for a refusal itself,
// so callers just return on false. Too little KI also ends the automatic action by clearing
// map_.auto_.
bool Fighting::checkSkillValid() {
  const auto mine = me();
  const auto& skill = mine->myskill;
  if (!skill || !skill->template_) {
    ui_.showOk(texts_.SKILL_FAIL);
    return false;
  }
  if (mine->cMP < formats::manaNeed(skill->template_->manaUseType, skill->manaUse, mine->cMPFull)) {
    map_.info1.addInfo(texts_.NOT_ENOUGH_MP, 0);
    map_.auto_ = 0;
    return false;
  }
  // A skill that has levels must have at least one point in it; a template whose maxPoint is 0
  // passes with none.
  if (skill->template_->maxPoint >= 1 && skill->point == 0) {
    ui_.showOk(texts_.SKILL_FAIL);
    return false;
  }
  return true;
}

bool Fighting::isCharging() const {
  const auto mine = me();
  return mine->isFlyAndCharge || mine->isUseSkillAfterCharge || mine->isStandAndCharge || mine->isWaitMonkey ||
         mine->isFreez;
}

// Turns false once a charge is running, so doFire does not start a second one on top of it.
bool Fighting::isUseChargeSkill() const {
  const int32_t id = templateIdOf(me()->myskill);
  return (id == TEMPLATE_CHARGE_A || id == TEMPLATE_CHARGE_B) && !isCharging();
}

// A focused monster is enough here, and attackMonster applies the finer rules later. A focused
// player must already be one that may be attacked.
bool Fighting::focusToAttack() const {
  const auto mine = me();
  if (mine->mobFocus.lock()) return true;
  const auto other = mine->charFocus.lock();
  return other && isMeCanAttackOtherPlayer(*other);
}

bool Fighting::isMeCanAttackOtherPlayer(const Char& other) const {
  return me()->isMeCanAttackOtherPlayer(other, formats::WorldData::builtin().mapKind(tileMap_.mapID));
}

bool Fighting::isMeCanAttackMob(const Mob* m) const {
  if (!m) return false;
  const auto mine = me();
  // Comes before the other tests, so in this mode even the character's own summoned monster may be
  // attacked.
  if (mine->cTypePk == Char::PK_TUDO) return true;
  // In a duel the character fights its duel, and only a player's monster besides.
  if (mine->isAttacPlayerStatus() && !m->isMobMe) return false;
  if (mine->mobMe.get() == m) return false;
  // Only a summoned monster has an owner: a map's own monsters are everyone's.
  if (!m->isMobMe) return true;
  // For a summoned monster mobId is looked up as its owner's character id. With the owner absent
  // from the map the monster is open to attack; otherwise the rule for the owner decides.
  const auto owner = map_.findCharInMap(m->mobId);
  if (!owner || owner->cTypePk == Char::PK_TUDO) return true;
  return isMeCanAttackOtherPlayer(*owner);
}

// Looks straight up from the character for a tile that blocks from below, and gives up the attack
// and the walk when one lies between it and the object. Smaller y is higher: from cy 200 to an
// object at 180 it probes 195, 190 and 185. An object level with the character or lower returns
// false at once.
bool Fighting::checkClickToBotton(int32_t objectY) {
  const auto mine = me();
  if (objectY >= mine->cy) return false;
  for (int32_t y = mine->cy - CEILING_STEP; y > objectY; y -= CEILING_STEP) {
    if (!tileMap_.tileTypeAt(mine->cx, y, TileMap::T_BOTTOM)) continue;
    map_.auto_ = 0;
    cancelAttack();
    mine->hasCurrentMovePoint = false;
    return true;
  }
  return false;
}

bool Fighting::isCoolingDown() const {
  const auto& skill = me()->myskill;
  // The namespace is needed because the member of the same name hides the free function.
  return skill && kvo::isCoolingDown(*skill, mSystem::currentTimeMillis());
}

// ---- firing --------------------------------------------------------------------------------

void Fighting::doFire(bool isFireByShortCut, bool skipWaypoint) {
  ++tam;
  const auto mine = me();
  if (!skipWaypoint) {
    const MapView view = ui_.view();
    auto exit = mine->isInEnterOfflinePoint(tileMap_, popUps_, view);
    if (!exit) exit = mine->isInEnterOnlinePoint(tileMap_, popUps_, view);
    const auto mob = mine->mobFocus.lock();
    // A focused monster keeps the character from leaving, unless its template id is 0.
    if (exit && (!mob || mob->templateId == 0)) {
      actions_.useExit(exit, Waypoint::ACTION_GO);
      return;
    }
  }
  if ((tileMap_.mapID == MAP_NPC_DEAD && mine->npcFocus.lock()) || mine->statusMe == Char::A_DEAD) return;
  mine->cvx = mine->cvy = 0;
  // A skill of this type sends its request directly and starts no animation here.
  if (isSelecting(TYPE_ALONE) && focusToAttack()) {
    if (checkSkillValid()) {
      mine->currentFireByShortcut = isFireByShortCut;
      useSkillNotFocus();
    }
  } else if (isAttack()) {
    // isAttack has already acted by now: it may have turned the character, moved it or started a
    // walk. True from it means that the use of the skill may begin.
    if (isUseChargeSkill() && focusToAttack()) {
      if (checkSkillValid()) {
        mine->currentFireByShortcut = isFireByShortCut;
        sendUseChargeSkill();
      } else {
        stopUseChargeSkill();
      }
    } else if (!isCoolingDown()) {
      // The cool-down is tested this late on purpose of order: the character still turns and takes
      // its place while the skill recovers, and just the animation waits.
      startSkillPaint();
      mine->currentFireByShortcut = isFireByShortCut;
    }
  }
  if (isSelecting(TYPE_BUFF)) map_.auto_ = 0;
}

void Fighting::startSkillPaint() {
  const auto mine = me();
  const bool ground = tileMap_.tileTypeAt(mine->cx, mine->cy, TileMap::T_TOP);
  // The skill is read without a test, because each way isAttack returns true has already checked
  // that one is selected. The second argument picks the ground form (0) or the air form (1).
  mine->setSkillPaint(findSkillPaint(map_.skillPaints, mine->myskill->skillId), ground ? 0 : 1);
  // Holds the character up for a while, so that it does not fall at once while using a skill in
  // the air.
  if (!ground) mine->delayFall = IN_AIR_HOLD;
}

bool Fighting::isAttack() {
  const auto mine = me();
  const auto mob = mine->mobFocus.lock();
  const auto npc = mine->npcFocus.lock();
  const auto other = mine->charFocus.lock();
  const auto item = mine->itemFocus.lock();
  // A ceiling in front of one focused object stops the whole attempt, before the busy and lock
  // tests.
  if ((other && checkClickToBotton(other->cy)) || (mob && checkClickToBotton(mob->y)) || (npc && checkClickToBotton(npc->cy)))
    return false;
  if (ui_.inputBusy() || mine->isLockAttack || world_.isLockKey) return false;
  const int32_t templateId = templateIdOf(mine->myskill);
  // With this skill in hand an item is picked up even when a monster is focused too.
  if (templateId == TEMPLATE_PICK && item) {
    pickItem();
    return false;
  }
  // A buff needs neither a target nor reach, so it leaves before the distance rules. A focused NPC
  // is still talked to instead.
  if (isSelecting(TYPE_BUFF) && templateId != TEMPLATE_PICK && !npc) return checkSkillValid();
  // A running animation blocks a new one, which is why doDoubleClickToObj cancels it before
  // firing.
  if (mine->skillPaint || (!mob && !npc && !other && !item)) return false;
  if (mob) return attackMonster(mob);
  if (npc) return talkToNpc(npc);
  if (other) return attackPlayer(other);
  pickItem();
  return false;
}

bool Fighting::attackMonster(const std::shared_ptr<Mob>& m) {
  const auto mine = me();
  const bool bigBoss = isBigBoss(*m);
  // The focus is dropped but the rule goes on with m, which the caller's shared pointer keeps
  // alive.
  if (bigBoss && m->status == Mob::MA_STANDFLY) {
    mine->mobFocus.reset();
    mine->hasCurrentMovePoint = false;
  }
  // Set before the checks, so an attempt that is refused below switches the auto-play on as well.
  map_.isAutoPlay = true;
  if (!isMeCanAttackMob(m.get()) || map_.capcha.isOpen() || !mine->myskill || isSelecting(TYPE_ALONE)) return false;
  const int32_t d = std::abs(mine->cx - m->x);
  const bool special = isSelecting(TYPE_SPECIAL);
  // The distance to the view's x serves as the limit: with the character at 500 and the view at
  // 380, a monster more than 120 away is not attacked.
  if (m->isDeadState() || d > std::abs(mine->cx - ui_.view().x) || special) {
    if (special) {
      faceTo(*mine, m->x);
      // Hands the special skill back to the selection path, which sends it without any walk.
      doSelectSkill(mine->myskill, true);
    }
    return false;
  }
  if (!checkSkillValid()) return false;
  faceTo(*mine, m->x);
  mine->cvx = 0;
  const auto& skill = *mine->myskill;
  const int32_t dx = std::abs(mine->cx - m->x), dy = std::abs(mine->cy - m->y);
  if (dx > skill.dx || dy > skill.dy) {
    const int32_t margin = bigBoss ? 50 : 20;
    // Stops inside the reach on the near side. With the character at 100, the monster at 400 and a
    // reach of 100, o is -1 * (100 - 20) = -80, so it walks to 320. For a big boss the margin of
    // 50 gives 350. If just the height is out of reach, o is 0 and the walk goes to the monster's
    // own x.
    const int32_t o = dx <= skill.dx ? 0 : sideOf(*mine, m->x) * (skill.dx - margin);
    walkThenFire(m->x + o, m->y);
    return false;
  }
  // Fires from where the character stands, without the spacing that keepDistance applies.
  if (templateIdOf(mine->myskill) == TEMPLATE_AT_ONCE) return true;
  const MobTemplate* t = m->getTemplate(world_.arrMobTemplate);
  // For a flying monster that is more above or below than beside, the character first moves to its
  // height. With dx 10 and dy 40 it goes one unit forward to the monster's y and fires on arrival.
  if (dy > dx && std::abs(mine->cy - m->y) >= FLYING_GAP && t && t->type == Mob::TYPE_BAY) {
    walkThenFire(mine->cx + mine->cdir, m->y);
    return false;
  }
  return keepDistance(m->x, dx, 101, bigBoss);
}

// Moves a character that stands too close back to its distance and returns true either way, so the
// skill is fired after it. Skills reaching at least longReach keep 60, the others 20: with a
// target at 300 and the character at 290, a short skill puts it at 280 and a long one at 240.
bool Fighting::keepDistance(int32_t targetX, int32_t dx, int32_t longReach, bool bigBoss) {
  const auto mine = me();
  const bool longSkill = mine->myskill->dx >= longReach;
  const int32_t m = longSkill ? 60 : 20;
  if (longSkill && dx <= 19) {
    // A long skill fired point-blank: the character leaves a shadow where it stood.
    mine->shadowX = mine->cx;
    mine->shadowY = mine->cy;
    mine->shadowLife = 10;
  }
  const int32_t side = sideOf(*mine, targetX);
  const bool onGround = tileMap_.tileTypeAt(mine->cx, mine->cy + 3, TileMap::T_TOP);
  const bool groundBehind = tileMap_.tileTypeAt(targetX + side * m, mine->cy + 3, TileMap::T_TOP);
  // Far enough already, or standing on ground with none at the spot behind: the character stays,
  // so that the step back does not take it over an edge. In the air the ground is not asked for.
  if (dx > m || (onGround && !groundBehind)) {
    clearKeys();
    return true;
  }
  mine->cx = targetX + side * (m + (bigBoss ? 30 : 0));
  faceTo(*mine, targetX);
  // The position was set directly and not walked to, so it is reported before the attack that
  // follows.
  actions_.charMove();
  clearKeys();
  return true;
}

bool Fighting::talkToNpc(const std::shared_ptr<Npc>& n) {
  const auto mine = me();
  if (n->isHide) return false;
  faceTo(*mine, n->cx);
  // A height difference of 41 or more is closed in one step, to 40 above the NPC: from 200 to an
  // NPC at 300 the character goes to 260.
  if (std::abs(mine->cy - n->cy) >= NPC_SNAP_Y) mine->cy = n->cy - 40;
  if (std::abs(mine->cx - n->cx) > NPC_REACH_X) {
    // The stop lies at most 39 from the NPC, inside the reach of 59, so the fire on arrival gets
    // past this test.
    walkThenFire(n->cx + sideOf(*mine, n->cx) * (20 + static_cast<int32_t>(world_.random() % 20)), mine->cy);
    return false;
  }
  clearKeys();
  if (tMenuDelay != 0) return false;
  if (mine->hasTask && mine->taskMaint.taskId == 0) {
    // The first quest's early steps keep two NPCs quiet.
    if ((n->templateId() == 4 && mine->taskMaint.index <= 3) || (n->templateId() == 3 && mine->taskMaint.index <= 2))
      return false;
  }
  // Starts the pause between menu requests, so that repeated fires beside the NPC do not ask again
  // until step has counted it down.
  tMenuDelay = MENU_DELAY;
  ui_.startWaitDlg();
  actions_.charMove();
  service_.openMenu(n->templateId());
  return false;
}

bool Fighting::attackPlayer(const std::shared_ptr<Char>& c) {
  const auto mine = me();
  if (map_.capcha.isOpen()) return false;
  faceTo(*mine, c->cx);
  const int32_t dx = std::abs(mine->cx - c->cx), dy = std::abs(mine->cy - c->cy);
  // A player who may not be attacked is approached instead. Within reach the player menu is asked
  // for, unless the touch controls are in use, a question is shown or the map rules it out;
  // farther off the character walks up and fires again.
  if (!isMeCanAttackOtherPlayer(*c) && !isSelecting(TYPE_BUFF)) {
    if (dx <= PLAYER_MENU_X && dy <= PLAYER_MENU_Y) {
      const int32_t map = tileMap_.mapID;
      if (!ui_.isTouch() && c->charID >= 0 && map != MAP_NPC_DEAD && map != MAP_NO_PLAYER_MENU && !ui_.yesNoShown()) {
        service_.getPlayerMenu(c->charID);
        service_.messagePlayerMenu(c->charID);
      }
      return false;
    }
    walkThenFire(c->cx + sideOf(*mine, c->cx) * (20 + static_cast<int32_t>(world_.random() % 20)), c->cy);
    return false;
  }
  if (!mine->myskill || !checkSkillValid()) return false;
  faceTo(*mine, c->cx);
  mine->cvx = 0;
  const auto& skill = *mine->myskill;
  if (dx > skill.dx || dy > skill.dy) {
    // Same placing as for a monster, with a margin of 20: for a reach of 100 the walk ends 80 from
    // the player.
    const int32_t o = dx <= skill.dx ? 0 : sideOf(*mine, c->cx) * (skill.dx - 20);
    walkThenFire(c->cx + o, c->cy);
    return false;
  }
  if (templateIdOf(mine->myskill) == TEMPLATE_AT_ONCE) return true;
  // Against players a reach of 61 already counts as long, against monsters it takes 101.
  return keepDistance(c->cx, dx, 61, false);
}

void Fighting::pickItem() {
  const auto mine = me();
  const auto item = mine->itemFocus.lock();
  if (!item) return;
  faceTo(*mine, item->x);
  // The limit is inclusive sideways and exclusive in height: an item 40 to the side and 39 up is
  // picked up, one 40 up is walked to.
  if (std::abs(mine->cx - item->x) <= PICK_REACH_X && std::abs(mine->cy - item->y) < PICK_REACH_Y) {
    clearKeys();
    if (item->template_ && item->template_->id == ITEM_ASK_TO_PICK) {
      // The item may leave the map while the question is open; the weak pointer then locks to null
      // and YES does nothing.
      std::weak_ptr<ItemMap> weak = item;
      GameMenu ask;
      ask.title = "Nhặt " + item->template_->name + "?";
      ask.entries.push_back({texts_.YES, false, [this, weak] {
                               if (auto it = weak.lock()) actions_.pickItem(*it);
                             }});
      ask.entries.push_back({texts_.NO, false, {}});
      ui_.showMenu(std::move(ask));
    } else {
      actions_.pickItem(*item);
    }
    return;
  }
  walkThenFire(item->x, item->y);
}

bool Fighting::refusesDoubleTap(const MapObject& o) {
  const auto* npc = std::get_if<std::shared_ptr<Npc>>(&o);
  const bool focusedNpc = npc && *npc == me()->npcFocus.lock();
  // While the anti-bot question is open, just the NPC already in focus can be double tapped. The
  // ceiling test is more than a question: when it refuses, it has also cancelled the attack and
  // the walk.
  return (!focusedNpc && map_.capcha.isOpen()) || checkClickToBotton(positionOf(o).y);
}

void Fighting::doDoubleClickToObj(const MapObject& o) {
  const auto mine = me();
  if (refusesDoubleTap(o)) return;
  const ObjectAt at = positionOf(o);
  std::visit([&](const auto& obj) {
    if (obj) mine->FocusManualTo(obj);
  }, o);
  // The running animation has to go before doFire, because isAttack refuses while one is set.
  cancelAttack();
  mine->hasCurrentMovePoint = false;
  mine->cvx = mine->cvy = 0;
  stopMoving(o);
  // Set before firing, so that a rule inside doFire that ends the automatic action, such as too
  // little KI, has the last word.
  map_.auto_ = AUTO_DOUBLE_TAP;
  doFire(false, true);
  ui_.markObject(at.x, at.y);
}

// ---- keys ----------------------------------------------------------------------------------

void Fighting::skillKey(int digit) {
  if (digit < 0 || digit > 9) return;
  // Digits follow the keyboard row: 1 is slot 0, 9 is slot 8, and 0 is the last, slot 9.
  const auto& skill = map_.skillSlots.keySkill[static_cast<size_t>(digit == 0 ? 9 : digit - 1)];
  if (skill) doSelectSkill(skill, true);
}

void Fighting::doUseHP() {
  const auto mine = me();
  std::vector<formats::BagSlot> bag;
  for (const auto& item : mine->arrItemBag) {
    formats::BagSlot slot;
    if (item) {
      slot.type = static_cast<int8_t>(item->type());
      slot.quantity = item->quantity;
      for (const auto& o : item->itemOption) {
        if (!o.optionTemplate) continue;
        if (o.optionTemplate->id == formats::RESTORE_HP_OPTION) slot.hpPercent = o.param;
        if (o.optionTemplate->id == formats::RESTORE_MP_OPTION) slot.mpPercent = o.param;
      }
    }
    // Empty places are added too, so an index in this copy is also the index in the real bag.
    bag.push_back(slot);
  }
  const int index = formats::chooseRestorative(bag, mine->cHP, mine->cHPFull, mine->cMP, mine->cMPFull);
  // A negative index means that nothing suits. The request carries the position in one signed
  // byte, so positions above 127 are not sent.
  if (index >= 0 && index <= std::numeric_limits<int8_t>::max()) service_.useItem(0, 1, static_cast<int8_t>(index), -1);
}

void Fighting::findNextFocusByKey() {
  const auto mine = me();
  // Living monsters first, then players, NPCs and items, each by distance.
  struct Candidate {
    MapObject object;
    int kind;
    int64_t distance;
  };
  std::vector<Candidate> candidates;
  auto distance = [&](int32_t x, int32_t y) {
    const int64_t dx = x - mine->cx, dy = y - mine->cy;
    return dx * dx + dy * dy;
  };
  for (const auto& m : map_.vMob)
    if (m && !m->isDeadState()) candidates.push_back({m, 0, distance(m->x, m->y)});
  for (const auto& c : map_.vCharInMap)
    if (c && c != mine) candidates.push_back({c, 1, distance(c->cx, c->cy)});
  for (const auto& n : map_.vNpc)
    if (n && !n->isHide) candidates.push_back({n, 2, distance(n->cx, n->cy)});
  for (const auto& i : map_.vItemMap)
    if (i) candidates.push_back({i, 3, distance(i->x, i->y)});
  if (candidates.empty()) return;
  // Stable, so objects of one kind at equal distance keep the map's order and repeated presses
  // step through them predictably.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.distance < b.distance;
  });
  auto isFocused = [&](const MapObject& o) {
    return std::visit(
        [&](const auto& obj) -> bool {
          using T = std::decay_t<decltype(obj)>;
          if constexpr (std::is_same_v<T, std::shared_ptr<Mob>>) return obj == mine->mobFocus.lock();
          else if constexpr (std::is_same_v<T, std::shared_ptr<Npc>>) return obj == mine->npcFocus.lock();
          else if constexpr (std::is_same_v<T, std::shared_ptr<ItemMap>>) return obj == mine->itemFocus.lock();
          else return obj == mine->charFocus.lock();
        },
        o);
  };
  // Without a focused candidate the first one is taken. Otherwise the one after it, wrapping
  // round: with four candidates and index 3 in focus, (3 + 1) % 4 gives 0.
  size_t next = 0;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (isFocused(candidates[i].object)) next = (i + 1) % candidates.size();
  std::visit([&](const auto& obj) { mine->FocusManualTo(obj); }, candidates[next].object);
}

void Fighting::searchItem() {
  const auto mine = me();
  std::shared_ptr<ItemMap> nearest;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const auto& i : map_.vItemMap) {
    if (!i) continue;
    const int64_t dx = i->x - mine->cx, dy = i->y - mine->cy;
    // Squared distances are enough to compare, and at equal distance the earlier item stays. There
    // is no upper limit, since pickItem walks to an item out of reach.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  if (!nearest) return;
  mine->FocusManualTo(nearest);
  pickItem();
}

// ---- what the rules call for -----------------------------------------------------------------

void Fighting::walkThenFire(int32_t x, int32_t y) {
  // The target is not remembered: on arrival doFire works with whatever is in focus then, and may
  // start another walk if that has moved away.
  actions_.walkTo(x, y, [this] {
    doFire(false, true);
    clearKeys();
  });
  clearKeys();
}

void Fighting::clearKeys() {
  ui_.clearKeyHold();
  ui_.clearKeyPressed();
}

// Ends the animation and the attack state while leaving the focus, the selected skill and the move
// point as they are; callers that also want the walk stopped clear that themselves.
void Fighting::cancelAttack() {
  const auto mine = me();
  mine->skillPaint.reset();
  mine->isAttack = false;
  if (mine->statusMe == Char::A_ATTK) mine->statusMe = Char::A_STAND;
}

// The requests of the skills that need no target, the charges and the special skills.
void Fighting::useSkillNotFocus() {
  const auto mine = me();
  // Takes the skill from the character's hand, so myskill must be set before the call. Facing and
  // position go along because no target is named.
  service_.new_skill_not_focus(static_cast<int8_t>(templateIdOf(mine->myskill)), static_cast<int8_t>(mine->cdir),
                               static_cast<int16_t>(mine->cx), static_cast<int16_t>(mine->cy));
}

void Fighting::sendUseChargeSkill() {
  // The flag marks the charge as running. It is cleared by stopUseChargeSkill, or at the hit by
  // Actions::attackAtHit, and both then send 3.
  me()->isStandAndCharge = true;
  service_.skill_not_focus(1);
}

void Fighting::stopUseChargeSkill() {
  const auto mine = me();
  // Without this test a refused charge skill would send an end for a charge that never began.
  if (!mine->isStandAndCharge && !mine->isFlyAndCharge) return;
  mine->isStandAndCharge = mine->isFlyAndCharge = false;
  service_.skill_not_focus(3);
}

// The same request as useSkillNotFocus, but with the template id given by the caller instead of
// read from the selected skill.
void Fighting::sendNewAttack(int16_t templateId) {
  const auto mine = me();
  service_.new_skill_not_focus(static_cast<int8_t>(templateId), static_cast<int8_t>(mine->cdir), static_cast<int16_t>(mine->cx),
                               static_cast<int16_t>(mine->cy));
}

}  // namespace kvo
