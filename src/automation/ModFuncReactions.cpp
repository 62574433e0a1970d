// The hub's step and its reactions to the server's notices: intrinsic results, notices, hub
// actions.
#include <cstdlib>
#include <string>

#include "automation/ModFunc.h"
#include "automation/AutoXmap.h"
#include "automation/PickMob.h"
#include "automation/TextMatch.h"
#include "platform/base/Text.h"
#include "protocol/handlers/ServerUi.h"
#include "world/MapState.h"

namespace kvo {

namespace {

// The intrinsic's name: the text before "+" or before "dưới ", trimmed; empty when neither.
std::string intrinsicName(const std::string& info, size_t* valueFrom) {
  size_t plus = info.find('+');
  if (plus != std::string::npos) {
    *valueFrom = plus + 1;
    return std::string(trim(std::string_view(info).substr(0, plus)));
  }
  size_t under = info.find("dưới ");
  if (under != std::string::npos) {
    *valueFrom = under + std::string("dưới ").size();
    return std::string(trim(std::string_view(info).substr(0, under)));
  }
  return {};
}

std::string onOff(bool on) { return on ? "[Bật]" : "[Tắt]"; }

const char* const POWER_LIMIT_TEXT = "Vui lòng mở giới hạn sức mạnh";
const char* const STATS_MAXED_INFO = "Chỉ số đã đạt tối đa";
constexpr int16_t NPC_UPGRADE = 21;

}  // namespace

void ModFunc::step() {
  if (!canUpdate) return;
  autoXmap_.Update();
  Update();
}

bool ModFunc::onEvent(const GameEvent& event) {
  if (std::holds_alternative<event::MapEntered>(event)) {
    canUpdate = true;
  } else if (const auto* alert = std::get_if<event::ServerAlert>(&event)) {
    onServerAlert(std::string(alert->text));
  } else if (const auto* npc = std::get_if<event::NpcDialog>(&event)) {
    onNpcDialog(npc->npcId, std::string(npc->text));
  } else if (std::holds_alternative<event::NpcLongMessage>(event)) {
    // While hunting the hub answers the long message itself: the massacre goes on.
    if (!pickMob_.tanSat) return false;
    perform(ACTION_TAN_SAT, true);
    return true;
  } else if (const auto* result = std::get_if<event::IntrinsicResult>(&event)) {
    CheckAutoIntrinsic(std::string(result->info));
  } else if (const auto* notice = std::get_if<event::ModNotice>(&event)) {
    AddNotifTichXanh(std::string(notice->text));
  }
  return false;
}

void ModFunc::AddNotifTichXanh(const std::string& text) {
  listNotifTichXanh.push_back(text);
  if (listNotifTichXanh.size() > MAX_NOTIF_TICH_XANH) listNotifTichXanh.erase(listNotifTichXanh.begin());
}

void ModFunc::onServerAlert(const std::string& text) {
  const bool powerLimit = text == POWER_LIMIT_TEXT;
  if (powerLimit || text.empty() || containsIgnoreCase(text, "tiềm năng")) {
    indexAutoPoint = -1;
    pointIncrease = 0;
    autoPointForPet = false;
    if (powerLimit) map_.info1.addInfo(STATS_MAXED_INFO, 0);
  }
  if (containsIgnoreCase(text, "hành trang") || containsIgnoreCase(text, "không đủ")) isAutoBuying = false;
  autoLogin.waitToNextLogin = false;
}

void ModFunc::onNpcDialog(int16_t npcId, const std::string& text) {
  if (npcId == NPC_UPGRADE && text.find("tối đa") != std::string::npos) maxPhale = currPhale;
}

void ModFunc::CheckAutoIntrinsic(const std::string& info) {
  if (paramIntrinsic == -1 || watchedIntrinsic.empty()) return;
  size_t valueFrom = 0;
  std::string name = intrinsicName(info, &valueFrom);
  if (name.empty() || name != watchedIntrinsic) return;
  size_t pct = info.find('%', valueFrom);
  std::string digits(trim(std::string_view(info).substr(valueFrom, pct == std::string::npos ? std::string::npos : pct - valueFrom)));
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || end == digits.c_str() || value < paramIntrinsic) return;
  map_.info1.addInfo("Mở nội tại " + name + " " + std::to_string(value) + "% thành công!", 0);
  paramIntrinsic = -1;
  watchedIntrinsic.clear();
  ui_.menuOpen = false;
}

void ModFunc::perform(int idAction, bool value) {
  PickMob& pick = pickMob_;
  if (idAction == ACTION_TAN_SAT) {
    pick.tsPlayer = false;
    pick.tanSat = value;
    map_.info1.addInfo("Tàn sát " + onOff(pick.tanSat), 0);
  } else if (idAction == ACTION_TAN_SAT_PLAYER) {
    pick.tanSat = false;
    pick.tsPlayer = value;
    map_.info1.addInfo("Tàn sát người " + onOff(pick.tsPlayer), 0);
  }
}

}  // namespace kvo
