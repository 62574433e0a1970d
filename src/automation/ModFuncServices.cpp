/*
 * Carries out single actions for the character through p_.service and p_.actions: stepping to a
 * point, using bag items, sending attacks, decoding hex text, and reading and writing the account
 * list. Going to an NPC builds on MoveTo, and using an item builds on the bag search. These run
 * directly on the caller, except the bag wipe, which starts a worker that posts its requests back
 * through the hub's queue. The account list is held in memory in accounts and goes to and from one
 * stored record.
 */
#include "automation/ModFunc.h"
// The hub's services for the other automation features: moving, going to an NPC, bag items,
// attacks, the text decoder of the server list, the saved accounts, the bag wipe.
#include <algorithm>
#include <cstdlib>

#include "game/Actions.h"
#include "platform/base/HexXor.h"
#include "platform/base/Text.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t NPC_NEAR = 50;  // pixels: nearer than this the character stays
constexpr auto BAG_WIPE_PAUSE = std::chrono::milliseconds(300);
constexpr size_t MAX_ACCOUNT_FIELD_BYTES = 64;

}  // namespace

bool ModFunc::isExistItemTime(int16_t iconId) const {
  const auto& times = me()->vItemTime;
  return std::any_of(times.begin(), times.end(), [&](const ItemTime& t) { return t.idIcon == iconId; });
}

void ModFunc::MoveTo(int32_t x, int32_t y) {
  const auto me = this->me();
  me->cx = x;
  me->cy = y;
  p_.actions.charMove();
  // For MoveTo(100, 300) the heights sent are 300, 301, 300; while the EFFECT_TELE item time runs,
  // the first move is enough.
  if (isExistItemTime(EFFECT_TELE)) return;
  // The server takes a position it saw change: a pixel down and back.
  me->cy = y + 1;
  p_.actions.charMove();
  me->cy = y;
  p_.actions.charMove();
}

void ModFunc::GotoNpc(int32_t npcID) {
  const auto npc = p_.map.findNPCInMap(npcID);
  if (!npc) return;
  const auto me = this->me();
  // Only the horizontal gap counts: at 49 pixels the character stays and the focus is left alone
  // too, at 50 it moves.
  if (std::abs(npc->cx - me->cx) < NPC_NEAR) return;
  MoveTo(npc->cx, npc->cy - 1);
  me->FocusManualTo(npc);
}

int32_t ModFunc::FindItemIndex(int32_t idItem) const {
  // Empty slots are null and are skipped. The first match wins, and the result is its indexUI, not
  // its position in the array.
  for (const auto& item : me()->arrItemBag)
    if (item && item->template_ && item->template_->id == idItem) return item->indexUI;
  return -1;
}

void ModFunc::UseItem(int32_t itemId) {
  const int32_t index = FindItemIndex(itemId);
  if (index < 0) {
    say("Không tìm thấy vật phẩm");
    return;
  }
  p_.service.useItem(0, 1, static_cast<int8_t>(index), -1);
}

void ModFunc::AttackMob(const std::shared_ptr<Mob>& m) {
  if (!m) return;
  MyVector<std::shared_ptr<Mob>> mobs;
  mobs.addElement(m);
  p_.service.sendPlayerAttack(mobs, {}, 1);
}

void ModFunc::AttackChar() {
  // The focus is a weak reference, so a character that is gone gives null and no attack is sent.
  const auto target = me()->charFocus.lock();
  if (!target) return;
  MyVector<std::shared_ptr<Char>> chars;
  chars.addElement(target);
  p_.service.sendPlayerAttack({}, chars, 2);
}

void ModFunc::DoDoubleClickToObj(const MapObject& o) { p_.fighting.doDoubleClickToObj(o); }

// Sets the two fields that PickMobController::CanUseSkill reads, so the skill counts as cooling
// down from now.
void ModFunc::SetUsedSkill(Skill& s) {
  s.paintCanNotUseSkill = true;
  s.lastTimeUseThisSkill = now();
}

std::string ModFunc::DecodeByteArrayString(std::string_view s, std::string_view key) {
  auto decoded = hexXorDecode(s, key);
  // Bytes that are not valid UTF-8 change when replacements are put in, so the comparison fails
  // for them; that and undecodable hex both give an empty string.
  if (!decoded || utf8WithReplacement(reinterpret_cast<const int8_t*>(decoded->data()), decoded->size()) != *decoded)
    return {};
  return *decoded;
}

void ModFunc::TeleportToPlayer(int32_t charId) { p_.service.gotoPlayer(charId); }

void ModFunc::characterMenuRows(int32_t charId, std::vector<MenuRow>& rows) {
  rows.push_back({strTeleportTo, [this, charId] { TeleportToPlayer(charId); }});
}

void ModFunc::RemoveAllItem() {
  // The slot numbers are copied before the worker starts, so the worker does not read the bag
  // while the frame thread changes it.
  std::vector<int8_t> indexes;
  for (const auto& item : me()->arrItemBag)
    if (item) indexes.push_back(static_cast<int8_t>(item->indexUI));
  if (indexes.empty()) return;
  // Each item is thrown away on the frame thread (the requests are the session's); the
  // worker only keeps the pace.
  startWorker("HubBagWipe", [this, indexes](std::stop_token stop, HubQueue& queue) {
    for (int8_t index : indexes) {
      // Both requests for a slot travel in one post, so they stay together and in order.
      queue.post([this, index] {
        p_.service.useItem(1, 1, index, -1);
        p_.service.useItem(2, 1, index, -1);
      });
      // The pause paces the requests: 20 items take about 6 seconds. A stop during the pause ends
      // the wipe with the remaining slots untouched.
      if (!HubQueue::sleepFor(stop, BAG_WIPE_PAUSE)) return;
    }
  });
}

// ---- the saved accounts ("user$pass|user$pass", a sealed record) ---------------------------

void ModFunc::LoadAcc() {
  // Cleared first, so a missing record leaves an empty list rather than the old accounts.
  accounts.clear();
  const auto stored = p_.rms().loadRMSString(RecordNames::accManager);
  if (!stored) return;
  for (std::string_view entry : split(*stored, "|")) {
    // The first '$' splits the entry, so a password may hold more of them: "ann$a$b" gives user
    // "ann" and password "a$b". An entry with no user is skipped.
    const size_t at = entry.find('$');
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view user = entry.substr(0, at), pass = entry.substr(at + 1);
    // A field of 64 bytes passes; a longer one drops the whole entry instead of being cut short.
    if (user.size() > MAX_ACCOUNT_FIELD_BYTES || pass.size() > MAX_ACCOUNT_FIELD_BYTES) continue;
    accounts.push_back({std::string(user), std::string(pass)});
    if (accounts.size() == MAX_ACCOUNTS) break;
  }
}

void ModFunc::SaveAcc() {
  std::string stored;
  for (const SavedAccount& a : accounts) stored += (stored.empty() ? "" : "|") + a.user + "$" + a.pass;
  p_.rms().saveRMSString(RecordNames::accManager, stored);
}

}  // namespace kvo
