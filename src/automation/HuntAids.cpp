/*
 * Picks bosses out of the character list, steps a zone search and runs the go-back trip as a timed
 * state machine. Both DoBoss() and GoBackTrip::step() do a little and return, keeping their
 * progress between calls: the search in the caller's variables, the trip in its stage, due time
 * and item index. start() must come before step() has any effect.
 */
#include "automation/HuntAids.h"

#include "automation/TextMatch.h"

namespace kvo {

namespace {
constexpr int8_t PK_FREE = 5;
constexpr std::string_view UNMARKED_INITIAL = "Đ";
}  // namespace

bool isBoss(const Char& c) { return c.cTypePk == PK_FREE; }

// rfind with position 0 tests only the beginning of the name, so the letter may appear later in
// it.
bool isMarkedBoss(const Char& c) { return isBoss(c) && c.charID < 0 && c.cName.rfind(UNMARKED_INITIAL, 0) != 0; }

std::shared_ptr<Char> bossToFocus(const std::vector<std::shared_ptr<Char>>& chars) {
  for (const auto& c : chars)
    if (c && isMarkedBoss(*c)) return c;
  return nullptr;
}

void DoBoss(SweepGame& game, bool& isdoBoss, const std::string& bossCanDo, int32_t& zoneMacDinh) {
  if (bossCanDo.empty()) {
    game.addInfo("Chưa nhập boss cần tìm");
    isdoBoss = false;
    zoneMacDinh = 0;
    return;
  }
  if (game.quitHeld()) {
    game.addInfo("Đã tắt auto dò boss");
    isdoBoss = false;
    return;
  }
  // The search comes before any zone request, so a boss already here ends the sweep. It uses
  // isBoss(), so characters the focus would pass over count too.
  for (const auto& c : game.chars()) {
    if (!c || !isBoss(*c) || !containsIgnoreCase(c->cName, bossCanDo)) continue;
    game.foundSound();
    game.addInfo("Đã tìm thấy boss");
    isdoBoss = false;
    zoneMacDinh = 0;
    return;
  }
  if (game.zoneCount() <= 0) {
    game.openZoneList();
    return;
  }
  game.requestChangeZone(zoneMacDinh);
  // Advances only once the requested zone is reached; until then the same one is asked for again.
  // With 3 zones, 2 wraps to 0.
  if (!game.mapLoading() && game.currentZone() == zoneMacDinh) zoneMacDinh = (zoneMacDinh + 1) % game.zoneCount();
}

// Resets all progress, so starting during a trip begins it anew. Started at 10000, it first acts
// at 15000.
void GoBackTrip::start(const Point& to, int64_t now) {
  to_ = to;
  item_ = 0;
  walked_ = false;
  travelAsked_ = false;
  after(FIRST_WAIT_MS, Stage::Wait, now);
}

std::string_view GoBackTrip::stageName() const {
  switch (stage_) {
    case Stage::Idle: return "idle";
    case Stage::Wait: return "wait";
    case Stage::TreeMenu: return "tree";
    case Stage::Items: return "items";
    case Stage::Travel: return "travel";
    case Stage::Zone: return "zone";
    case Stage::LastWait: return "last";
  }
  return "idle";
}

void GoBackTrip::step(GoBackGame& game, bool switchOn) {
  if (stage_ == Stage::Idle) return;
  if (!switchOn) {
    stop();
    return;
  }
  const int64_t now = game.now();
  // At most one stage runs per call, so even a wait of 0 leaves the next stage to the following
  // call.
  if (now < due_) return;
  switch (stage_) {
    case Stage::Wait:
      // The tree is visited only on the home map with peas ready; otherwise both tree waits are
      // skipped.
      if (game.magicTreeHasPeas() && game.mapId() == game.homeMap()) {
        game.askMagicTree();
        after(TREE_MENU_MS, Stage::TreeMenu, now);
      } else {
        after(0, Stage::Items, now);
      }
      break;
    case Stage::TreeMenu:
      game.pressConfirm();
      after(TREE_DONE_MS, Stage::Items, now);
      break;
    case Stage::Items: {
      const auto& items = game.items();
      if (item_ >= items.size()) {
        after(0, Stage::Travel, now);
        break;
      }
      // Walking and picking up are separate steps, ITEM_STEP_MS apart, so an unchanged list of two
      // items takes four steps.
      if (!walked_) {
        game.walkTo(items[item_]->x);
        walked_ = true;
      } else {
        game.pickItem(items[item_]->itemMapID);
        walked_ = false;
        ++item_;
      }
      after(ITEM_STEP_MS, Stage::Items, now);
      break;
    }
    case Stage::Travel:
      // Travel is asked for once, then the map is polled with no time limit; only arrival or the
      // switch going off ends this stage.
      if (!travelAsked_) {
        game.travelTo(to_.map);
        travelAsked_ = true;
      }
      if (game.mapId() == to_.map) after(0, Stage::Zone, now);
      else due_ = now + TRAVEL_POLL_MS;
      break;
    case Stage::Zone:
      if (game.zone() == to_.zone) {
        after(LAST_WAIT_MS, Stage::LastWait, now);
      } else {
        game.requestChangeZone(to_.zone);
        // Moving only due_ keeps the stage, so the request repeats every second until the zone
        // matches.
        due_ = now + ZONE_EVERY_MS;
      }
      break;
    case Stage::LastWait:
      game.moveTo(to_.x, to_.y);
      game.startAutoPlay();
      stop();
      break;
    case Stage::Idle:
      break;
  }
}

}  // namespace kvo
