#include "automation/ModFunc.h"
// The automatic lucky wheel: on the wheel's map the hub asks the keeper for the wheel's screen,
// then spins for gold once a second until the gold reaches its floor or the player holds q.
// A full wheel chest is emptied into the bag by a worker; a full bag ends the spinning (both
// through the information-line reactions).
#include <chrono>
#include <exception>

#include "automation/FrameStep.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "wire/messages/Shop.h"
#include "world/Char.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// The keeper's menus: the wheel at entry 2 of the first, then the spin or the chest.
constexpr int8_t KEEPER_WHEEL = 2, WHEEL_SPIN = 0, WHEEL_CHEST = 1;
// The chest's answer and the bag's have come by then.
constexpr auto CHEST_WAIT = std::chrono::milliseconds(2000);

}  // namespace

void ModFunc::quayThuongDe() {
  if (isCollectAll || p_.tileMap.mapID != WHEEL_MAP) return;
  if (isOpenThuongDe) {
    if (now() - openThuongDeAt_ < WHEEL_OPEN_WAIT_MS) return;
    isOpenThuongDe = false;  // the screen never came: ask again
  }
  if (!isPaintThuongDe) {
    OpenMenuThuongDe();
    return;
  }
  if (p_.host.qHeld() || me()->xu <= WHEEL_GOLD_FLOOR) {
    isAutoVQMM = false;
    say("Đã tắt Auto VQMM (2)");
    return;
  }
  p_.service.openMenu(WHEEL_NPC);
  p_.service.SendCrackBall(WHEEL_BY_GOLD, WHEEL_SPINS);
}

void ModFunc::OpenMenuThuongDe() {
  isOpenThuongDe = true;
  openThuongDeAt_ = now();
  GotoNpc(WHEEL_NPC);
  p_.service.openMenu(WHEEL_NPC);
  p_.service.confirmMenu(WHEEL_NPC, KEEPER_WHEEL);
  p_.service.confirmMenu(WHEEL_NPC, WHEEL_SPIN);
}

void ModFunc::onLuckyRoundShown() {
  isPaintThuongDe = true;
  isOpenThuongDe = false;
  // The keeper's menus the opening and each spin bring up, shown or on their way, go.
  p_.ui.menuOpen = false;
  p_.host.closeMenu();
}

void ModFunc::resetThuongDe() {
  isPaintThuongDe = isOpenThuongDe = isCollectAll = false;
  ++collectRun_;  // a worker still emptying ends without a word
}

void ModFunc::CollectAllThuongDe() {
  if (isCollectAll) return;
  isCollectAll = true;
  const int32_t run = ++collectRun_;
  const bool quiet = p_.host.secondVariant();  // variant 2 says nothing when done
  startWorker("CollectAllThuongDe", [this, run, quiet](std::stop_token stop, HubQueue& queue) {
    bool emptied = false;
    try {
      const bool sent = onFrameThread(stop, queue, [this, run] {
        if (run != collectRun_) return false;
        p_.service.openMenu(WHEEL_NPC);
        p_.service.confirmMenu(WHEEL_NPC, KEEPER_WHEEL);
        p_.service.confirmMenu(WHEEL_NPC, WHEEL_CHEST);
        p_.service.buyItem(messages::BuyRequest::TAKE_ALL, 0, 0);
        return true;
      });
      if (!sent || !HubQueue::sleepFor(stop, CHEST_WAIT)) return;
      emptied = true;
    } catch (const std::exception& e) {
      mSystem::error(std::string("CollectAllThuongDe error: ") + e.what());
    }
    queue.post([this, run, quiet, emptied] {
      if (run != collectRun_) return;
      isCollectAll = false;
      if (emptied && !quiet) say("Đã cất hết vào rương Thượng Đế");
    });
  });
}

}  // namespace kvo
