#include "automation/ModFunc.h"
// The hub's reactions to the server's notices: information lines, alerts, NPC words,
// intrinsic results, the lucky wheel's screen, the scrolling notices, the long NPC message
// while hunting.
#include <algorithm>
#include <string>

#include "automation/AutoXmap.h"
#include "automation/IntrinsicText.h"
#include "automation/PickMob.h"
#include "automation/TextMatch.h"
#include "platform/base/mSystem.h"
#include "protocol/handlers/ServerUi.h"

namespace kvo {

namespace {

const char* const POWER_LIMIT_TEXT = "Vui lòng mở giới hạn sức mạnh";
const char* const STATS_MAXED_INFO = "Chỉ số đã đạt tối đa";

}  // namespace

bool ModFunc::onEvent(const GameEvent& event) {
  if (std::holds_alternative<event::MapEntered>(event)) {
    canUpdate = true;
    // The server closes a shop when its buyer leaves the map.
    autoItems->stopBuying();
    isPaintThuongDe = isOpenThuongDe = false;  // the wheel's screen was the old map's
  } else if (std::holds_alternative<event::LuckyRoundShown>(event)) {
    onLuckyRoundShown();
  } else if (const auto* line = std::get_if<event::InfoLine>(&event)) {
    return infoLineReaction(line->text);
  } else if (const auto* alert = std::get_if<event::ServerAlert>(&event)) {
    onServerAlert(std::string(alert->text));
  } else if (const auto* npc = std::get_if<event::NpcDialog>(&event)) {
    onNpcDialog(npc->npcId, std::string(npc->text));
  } else if (std::holds_alternative<event::NpcLongMessage>(event)) {
    // While hunting the hub answers the long message itself: the massacre goes on.
    if (!p_.pickMob.tanSat) return false;
    perform(A_TAN_SAT, true);
    return true;
  } else if (const auto* result = std::get_if<event::IntrinsicResult>(&event)) {
    CheckAutoIntrinsic(std::string(result->info));
  } else if (const auto* vip = std::get_if<event::SystemNotice>(&event)) {
    bossNotices.intake(vip->text, now());
  } else if (const auto* notice = std::get_if<event::ModNotice>(&event)) {
    AddNotifTichXanh(std::string(notice->text));
  } else if (const auto* key = std::get_if<event::KeyTyped>(&event)) {
    return !p_.host.chatOpen() && UpdateKey(key->code);
  } else if (const auto* tapped = std::get_if<event::FocusedMobTapped>(&event)) {
    warnUnlistedMob(tapped->templateId);
  } else if (std::holds_alternative<event::GameScreenLeft>(event)) {
    goBackTrip_.stop();
    resetThuongDe();  // the wheel's screen is gone, and an emptying worker ends
  }
  return false;
}

// The player goes for a monster the massacre leaves alone: said, and the tap acts as ever.
void ModFunc::warnUnlistedMob(int32_t templateId) {
  const auto& listed = p_.pickMob.TypeMobsTanSat;
  if (!p_.pickMob.tanSat || listed.empty() || std::find(listed.begin(), listed.end(), templateId) != listed.end()) return;
  say("Quái đang đánh không có trong danh sách tàn sát");
}

bool ModFunc::infoLineReaction(std::string_view text) {
  p_.autoXmap.Info(std::string(text));
  const std::string lower = toLowerUtf8(text);
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (indexAutoPoint != -1 && has("tiềm năng") && (has("không đủ") || has("thiếu"))) stopPoints();
  if (has("hành trang") && has("không đủ")) isAutoBuying = false;
  if (!isAutoVQMM) return false;
  if (has("hành trang đã đầy")) {
    isAutoVQMM = false;
    say("Hành trang đầy, đã tắt Auto VQMM (1)");
    return true;
  }
  if (has("rương") && has(" đã đầy")) {
    CollectAllThuongDe();
    return true;
  }
  return false;
}

void ModFunc::onServerAlert(const std::string& text) {
  const bool powerLimit = text == POWER_LIMIT_TEXT;
  if (powerLimit || text.empty() || containsIgnoreCase(text, "tiềm năng")) {
    stopPoints();
    if (powerLimit) say(STATS_MAXED_INFO);
  }
  if (containsIgnoreCase(text, "hành trang") || containsIgnoreCase(text, "không đủ")) isAutoBuying = false;
  autoLogin.waitToNextLogin = false;
}

void ModFunc::onNpcDialog(int16_t npcId, const std::string& text) {
  if (npcId != NPC_PHALE) return;
  phaLeOffered_ = true;  // crystallizing confirms what the smith says
  if (text.find("tối đa") != std::string::npos) maxPhale = currPhale;
}

void ModFunc::CheckAutoIntrinsic(const std::string& info) {
  if (paramIntrinsic == -1 || curSelectIntrinsic.empty()) return;
  const IntrinsicText result = parseIntrinsic(info);
  if (result.name.empty() || result.name != curSelectIntrinsic) return;
  if (!result.value) {
    mSystem::logLoiNong("CheckAutoIntrinsic", "no percentage in the intrinsic result: " + info);
    return;
  }
  if (*result.value < paramIntrinsic) return;
  say("Mở nội tại " + result.name + " " + std::to_string(*result.value) + "% thành công!");
  paramIntrinsic = -1;
  curSelectIntrinsic.clear();
  // The master's question of the last roll, whether still to come or shown.
  p_.ui.menuOpen = false;
  p_.host.closeMenu();
}

}  // namespace kvo
