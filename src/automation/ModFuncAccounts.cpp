#include "automation/ModFunc.h"
// The saved accounts and automatic login, and the character automation's state dump (with
// the second companion's realm).
#include <algorithm>

#include <nlohmann/json.hpp>

#include "automation/TuTien.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/Item.h"
#include "world/World.h"

namespace kvo {

// One entry per user name: a newer password replaces the one kept, so the list never offers a
// stale password beside the current one.
void ModFunc::AddAccount(const std::string& user, const std::string& pass) {
  if (user.empty()) return;
  std::erase_if(accounts, [&](const SavedAccount& a) { return a.user == user; });
  accounts.insert(accounts.begin(), SavedAccount{user, pass});
  if (accounts.size() > MAX_ACCOUNTS) accounts.resize(MAX_ACCOUNTS);
  SaveAcc();
}

// An attempt waits for its answer: a server alert (a refused login) or the way back to the
// login screen ends the wait; a further attempt comes AUTO_LOGIN_RETRY_MS after the last, so
// a refused account is not sent again and again.
std::optional<SavedAccount> ModFunc::AutoLogin() {
  if (!isAutoLogin || accounts.empty() || autoLogin.waitToNextLogin) return std::nullopt;
  const int64_t at = now();
  if (autoLogin.lastTry != 0 && at - autoLogin.lastTry < AUTO_LOGIN_RETRY_MS) return std::nullopt;
  autoLogin.lastTry = at;
  Rms& rms = p_.rms();
  const auto lastUser = rms.loadRMSString(RecordNames::acc);
  auto chosen = std::find_if(accounts.begin(), accounts.end(),
                             [&](const SavedAccount& a) { return lastUser && a.user == *lastUser; });
  const SavedAccount account = chosen == accounts.end() ? accounts.front() : *chosen;
  {
    const auto burst = rms.kho().BatDauLoat();
    rms.saveRMSString(RecordNames::acc, account.user);
    rms.saveRMSString(RecordNames::pass, account.pass);
  }
  autoLogin.waitToNextLogin = true;
  return account;
}

void ModFunc::dumpCharAutomation(nlohmann::json& out) const {
  out["automation"] = {
      {"autoAttack", autoAttack},
      {"autoWakeUp", autoWakeUp},
      {"isAutoPhaLe", isAutoPhaLe},
      {"itemPhale", itemPhale ? nlohmann::json{{"index", itemPhale->indexUI},
                                               {"name", itemPhale->template_ ? itemPhale->template_->name : ""}}
                              : nlohmann::json()},
      {"maxPhale", maxPhale},
      {"currPhale", currPhale},
      {"isAutoVQMM", isAutoVQMM},
      {"isCollectAll", isCollectAll},
      {"isOpenThuongDe", isOpenThuongDe},
      {"isPaintThuongDe", isPaintThuongDe},
      {"paramIntrinsic", paramIntrinsic},
      {"curSelectIntrinsic", curSelectIntrinsic},
      {"indexAutoPoint", indexAutoPoint},
      {"pointIncrease", pointIncrease},
      {"autoPointForPet", autoPointForPet},
      {"isAutoLogin", isAutoLogin},
  };
  nlohmann::json users = nlohmann::json::array();
  for (const SavedAccount& a : accounts) users.push_back(a.user);
  out["accounts"] = std::move(users);
  dumpSecondPet(out);
}

void ModFunc::dumpSecondPet(nlohmann::json& out) const {
  const Char& pet = *p_.world.MyPet2z();
  const auto realm = TuTien::GetInfo(pet.cPower);
  out["pet2"] = {
      {"have", p_.world.myChar && p_.world.myChar->havePet2},
      {"name", pet.cName},
      {"power", pet.cPower},
      {"realmIndex", realm.index},
      {"realm", realm.realm->name},
      {"percent", realm.percent},
      {"training", pet.currStrLevel.find(TuTien::CLOSED_DOOR) != std::string::npos},
  };
}

}  // namespace kvo
