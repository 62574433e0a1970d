/*
 * Turns decisions about the own character into requests on the service, together with the local
 * changes that belong to them: move point, facing, key state, wait notice and the map-changing
 * flags. Control comes in by a direct call or through run, which works off the intents that a
 * motion step queued. Going through an exit can take two rounds: outside the entrance a walk is
 * started whose arrival callback asks for the same exit again. Firing is split as well, since the
 * attack request leaves from attackAtHit when the animation reaches its hit, not when the skill is
 * chosen.
 */
#include "game/Actions.h"

#include <algorithm>
#include <type_traits>

#include "game/GameUi.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/ItemMap.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/PopUp.h"
#include "world/Skill.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

Actions::Actions(World& world, MapState& map, TileMap& tileMap, PopUpList& popUps,
                 Service& service, const std::atomic<bool>& dispatchHeld, GameUi& ui)
    : world_(world), map_(map), tileMap_(tileMap), popUps_(popUps), service_(service),
      dispatchHeld_(dispatchHeld), ui_(ui) {}

// takeMoveReport decides whether there is something to report; an empty result sends nothing, so
// callers can use this freely before another request.
void Actions::charMove() {
  if (auto report = takeMoveReport(world_, map_, tileMap_, dispatchHeld_)) service_.charMove(*report);
}

void Actions::walkTo(int32_t x, int32_t y, std::function<void()> onArrival) {
  auto me = world_.myCharz();
  me->currentMovePoint = MovePoint{x, y, 0, 0};
  me->hasCurrentMovePoint = true;
  // A point straight above or below counts as right: from cx 100, x 80 gives -1, while x 100 and x
  // 130 give 1.
  me->cdir = x < me->cx ? -1 : 1;
  charMove();
  if (onArrival) me->endMovePointCommand = std::move(onArrival);
}

void Actions::useExit(const std::shared_ptr<Waypoint>& exit, int32_t action) {
  // Also catches the arrival callback of goThrough, whose weak pointer locks to null once the exit
  // is gone.
  if (!exit) return;
  if (action == Waypoint::ACTION_WALK) {
    map_.auto_ = 0;
    walkTo(exit->centerX(), exit->walkY());
  } else if (action == Waypoint::ACTION_GO) {
    goThrough(exit);
  }
}

void Actions::goThrough(const std::shared_ptr<Waypoint>& exit) {
  map_.auto_ = 0;
  const auto me = world_.myCharz();
  const MapView view = ui_.view();
  // The offline entrance is tested first, so a spot that answers to both kinds is left the offline
  // way. In both branches the position report goes out before the map request; turned round, the
  // server would judge the request by the older position.
  if (me->isInEnterOfflinePoint(tileMap_, popUps_, view)) {
    charMove();
    ui_.startWaitDlg();
    service_.getMapOffline();
    world_.ischangingMap = true;
  } else if (me->isInEnterOnlinePoint(tileMap_, popUps_, view)) {
    charMove();
    service_.requestChangeMap();
    world_.ischangingMap = true;
    // Keys are locked and let go on the online way, so that input held during the change does not
    // go on steering the character.
    world_.isLockKey = true;
    ui_.clearKeyHold();
    ui_.clearKeyPressed();
    ui_.startWaitDlg();
  } else {
    // The walk outlives the exit when the map changes under it: it then does nothing.
    std::weak_ptr<Waypoint> weak = exit;
    // The arrival comes back through useExit into goThrough, which tests the entrances afresh
    // instead of assuming that the walk ended inside one.
    walkTo(exit->centerX(), exit->maxY,
           [this, weak] { useExit(weak.lock(), Waypoint::ACTION_GO); });
  }
}

void Actions::pickItem(const ItemMap& item) { service_.pickItem(item.itemMapID); }

void Actions::useItem(const Item& item) {
  service_.useItem(0, 1, static_cast<int8_t>(item.indexUI), -1);
}

void Actions::attackAtHit() {
  constexpr int32_t TYPE_ALONE = 3;
  auto me = world_.myCharz();
  MyVector<std::shared_ptr<Mob>> mobs;
  MyVector<std::shared_ptr<Char>> chars;
  int type = 0;
  // A focused player takes precedence over a focused monster, and one target at most is sent. The
  // type follows the list that was filled: 2 for players, 1 for monsters, 0 for no target.
  if (auto c = me->charFocus.lock()) {
    chars.addElement(c);
    type = 2;
  } else if (auto m = me->mobFocus.lock()) {
    mobs.addElement(m);
    type = 1;
  }
  // Done ahead of the checks below, so a charge is ended even when no attack follows.
  if (me->isStandAndCharge || me->isFlyAndCharge) {
    me->isStandAndCharge = me->isFlyAndCharge = false;
    service_.skill_not_focus(3);
  }
  const auto& skill = me->myskill;
  if (!skill || !skill->template_ || skill->template_->type == TYPE_ALONE || type == 0 || map_.capcha.isOpen()) return;
  service_.sendPlayerAttack(mobs, chars, type);
  skill->lastTimeUseThisSkill = mSystem::currentTimeMillis();
}

void Actions::answerAntiBot(const std::string& ch) {
  map_.capcha.enter(ch);
  // A single byte goes out as that character, widened through unsigned char so that it cannot turn
  // negative. A string of any other length is sent as '?'.
  service_.mobCapcha(ch.size() == 1 ? static_cast<char16_t>(static_cast<unsigned char>(ch[0])) : u'?');
}

void Actions::changeZone(int32_t zoneId) { service_.requestChangeZone(zoneId, -1); }

// The request takes a position in the offered list, not a map id, so the id is turned into a name
// and the name is searched there. If the list is A, B, C and the map's name is B, 1 is sent; with
// equal names the first one counts.
bool Actions::travelTo(int32_t mapId) {
  if (mapId < 0 || static_cast<size_t>(mapId) >= tileMap_.mapNames.size()) return false;
  const auto& offered = world_.mapNames;
  const auto it = std::find(offered.begin(), offered.end(), tileMap_.mapNames[static_cast<size_t>(mapId)]);
  if (it == offered.end()) return false;
  service_.requestMapSelect(static_cast<int>(it - offered.begin()));
  return true;
}

void Actions::run(Intents& intents) {
  if (intents.empty()) return;
  // By index: the queue keeps its room for the next step.
  for (size_t n = 0; n < intents.size(); ++n) {
    Intent& i = intents[n];
    std::visit(
        [this](auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, MoveReport>) {
            service_.charMove(it);
          } else if constexpr (std::is_same_v<T, intent::CancelCharge>) {
            service_.skill_not_focus(3);
          } else if constexpr (std::is_same_v<T, intent::LeaveMap>) {
            // Both ways of leaving let the keys go here, while the wait notice depends on how the
            // exit was reached.
            if (it.offline) service_.getMapOffline();
            else service_.requestChangeMap();
            ui_.clearKeyHold();
            ui_.clearKeyPressed();
            if (it.fromWalk) ui_.startWaitDlg();
          } else if constexpr (std::is_same_v<T, intent::ClearKeyHold>) {
            ui_.clearKeyHold();
          } else if constexpr (std::is_same_v<T, intent::WalkEnded>) {
            ui_.walkEnded();
          } else if constexpr (std::is_same_v<T, intent::Arrived>) {
            if (it.command) it.command();
          } else if constexpr (std::is_same_v<T, intent::Attack>) {
            attackAtHit();
          }
        },
        i);
  }
  intents.clear();
}

}  // namespace kvo
