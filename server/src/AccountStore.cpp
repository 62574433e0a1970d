/*
 * Keeps accounts and characters in maps on the event loop and sends changes on as database writes.
 * load() fills the maps and moves both id counters past the highest stored id. Creating or
 * renaming edits the maps, passes rows through submit(), and a callback on the loop then clears
 * the pending mark or rolls the edit back before the caller's done runs. Character progress goes
 * another way: ids gather in dirty_, and a failed save puts them back for the next try.
 */
#include "AccountStore.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "AccountDb.h"
#include "CompletionQueue.h"
#include "NameRules.h"
#include "ServerLog.h"

namespace kvo::server {

namespace {

AccountRow rowOf(const Account& a) { return AccountRow{a.id, a.name, a.guest, a.password}; }

// 128 random bits as 26 letters and digits: a guest's name is its only credential.
std::string randomGuestName() {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
  unsigned char random[16];
  if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no random bytes for a guest name");
  std::string name = "khach";
  uint32_t bits = 0;
  int held = 0;
  // Bits come in at the low end and leave from the top in groups of five. The first byte gives 8:
  // one letter goes out and 3 bits stay held. Used bits need no clearing, since & 31 masks them
  // off.
  for (unsigned char r : random) {
    bits = bits << 8 | r;
    held += 8;
    while (held >= 5) {
      name += alphabet[(bits >> (held - 5)) & 31];
      held -= 5;
    }
  }
  // 128 bits make 25 full letters and leave 3 bits over, which two zero bits pad into the 26th.
  if (held > 0) name += alphabet[(bits << (5 - held)) & 31];
  return name;
}

}  // namespace

AccountStore::AccountStore(AccountDb& db, CompletionQueue& loop, const ServerLog& log)
    : db_(db), loop_(loop), log_(log), alive_(std::make_shared<bool>(true)) {}

AccountStore::~AccountStore() = default;

void AccountStore::load() {
  AccountSnapshot snapshot = db_.load();
  std::map<int64_t, Account*> byId;
  for (auto& row : snapshot.accounts) {
    auto account = std::make_unique<Account>();
    account->id = row.id;
    account->name = std::move(row.name);
    account->guest = row.guest;
    account->password = std::move(row.password);
    nextAccountId_ = std::max(nextAccountId_, row.id + 1);
    // The pointer stays good when the unique_ptr moves into accounts_ below: the owner changes,
    // the Account stays where it is.
    byId[row.id] = account.get();
    auto& slot = accounts_[accountNameKey(account->name)];
    if (slot) throw std::runtime_error("two accounts named " + account->name);
    slot = std::move(account);
  }
  for (auto& row : snapshot.characters) {
    const auto owner = byId.find(row.accountId);
    if (owner == byId.end()) continue;  // an account that is gone leaves its characters unplayable
    const int32_t id = row.record.id;
    owner->second->characters.push_back(id);
    ++characterNames_[characterNameKey(row.record.name)];
    // Counted in 64 bits, so a stored id of 2147483647 gives 2147483648 instead of overflowing.
    nextCharacterId_ = std::max<int64_t>(nextCharacterId_, int64_t{id} + 1);
    characters_[id] = StoredCharacter{std::move(row.record), row.accountId};
  }
}

Account* AccountStore::find(std::string_view name) {
  const auto found = accounts_.find(accountNameKey(name));
  return found == accounts_.end() ? nullptr : found->second.get();
}

Account& AccountStore::create(std::string_view name, PasswordHash password, Done done) {
  return add(name, std::move(password), false, std::move(done));
}

Account& AccountStore::add(std::string_view name, PasswordHash password, bool guest, Done done) {
  const std::string key = accountNameKey(name);
  auto& slot = accounts_[key];
  if (slot) throw std::invalid_argument("account exists");
  slot = std::make_unique<Account>();
  Account& a = *slot;
  a.id = nextAccountId_++;
  a.name = std::string(name);
  a.guest = guest;
  a.password = std::move(password);
  a.pending = true;
  // key is held by value because the callback runs after this call has returned. Until then the
  // name counts as taken; a failed write frees it and destroys the Account returned here before
  // done(false) runs.
  writeAccount(a, [this, key, done = std::move(done)](bool ok) {
    if (ok)
      accounts_.at(key)->pending = false;
    else
      accounts_.erase(key);
    done(ok);
  });
  return a;
}

Account& AccountStore::createGuest(Done done) {
  std::string name = randomGuestName();
  while (find(name)) name = randomGuestName();
  return add(name, PasswordHash{}, true, std::move(done));
}

void AccountStore::upgradeGuest(Account& guest, std::string_view name, PasswordHash password, Done done) {
  if (find(name)) throw std::invalid_argument("account exists");
  // This copy for the rollback leaves characters empty: the list is never restored from it, so
  // characters added while the write is under way stay with the account.
  const Account before{guest.id, guest.name, guest.guest, guest.password, {}, false};
  // Taking the node out allows its key to change without moving the Account, so the caller's
  // reference and the pointer a stay valid through both the rename and the rollback.
  auto node = accounts_.extract(accountNameKey(guest.name));
  node.key() = accountNameKey(name);
  Account* a = node.mapped().get();
  a->name = std::string(name);
  a->guest = false;
  a->password = std::move(password);
  a->pending = true;
  accounts_.insert(std::move(node));
  writeAccount(*a, [this, a, before, done = std::move(done)](bool ok) {
    a->pending = false;
    if (!ok) {
      auto back = accounts_.extract(accountNameKey(a->name));
      back.key() = accountNameKey(before.name);
      a->name = before.name;
      a->guest = before.guest;
      a->password = before.password;
      accounts_.insert(std::move(back));
    }
    done(ok);
  });
}

CharacterRecord* AccountStore::character(int32_t id) {
  const auto found = characters_.find(id);
  return found == characters_.end() ? nullptr : &found->second.record;
}

bool AccountStore::characterNameTaken(std::string_view name) const {
  return characterNames_.count(characterNameKey(name)) != 0;
}

CharacterRecord* AccountStore::addCharacter(Account& account, CharacterRecord record, Done done) {
  if (nextCharacterId_ > MAX_CHARACTER_ID) return nullptr;
  const auto id = static_cast<int32_t>(nextCharacterId_++);
  record.id = id;
  ++characterNames_[characterNameKey(record.name)];
  account.characters.push_back(id);
  auto& stored = characters_[id] = StoredCharacter{std::move(record), account.id};
  pendingCharacters_.insert(id);
  writeCharacters({id}, [this, id, done = std::move(done)](bool ok) {
    pendingCharacters_.erase(id);
    if (!ok) forgetCharacter(id);
    done(ok);
  });
  return &stored.record;
}

// Undoes addCharacter() after a failed write. The record is erased last, since found supplies the
// owner's id and the name until then. The name's entry goes when its count reaches zero, which
// makes the name free again.
void AccountStore::forgetCharacter(int32_t id) {
  const auto found = characters_.find(id);
  if (found == characters_.end()) return;
  for (auto& [key, account] : accounts_)
    if (account->id == found->second.accountId) std::erase(account->characters, id);
  const auto name = characterNames_.find(characterNameKey(found->second.record.name));
  if (name != characterNames_.end() && --name->second <= 0) characterNames_.erase(name);
  dirty_.erase(id);
  characters_.erase(found);
}

void AccountStore::saveCharacter(int32_t id, Done done) {
  // The mark is cleared before the write, not in its callback: a change made while the write is
  // under way sets it again and reaches the next save.
  dirty_.erase(id);
  writeCharacters({id}, [this, id, done = std::move(done)](bool ok) {
    if (!ok) dirty_.insert(id);
    done(ok);
  });
}

void AccountStore::saveChanged() {
  if (dirty_.empty()) return;
  std::vector<int32_t> ids(dirty_.begin(), dirty_.end());
  dirty_.clear();
  writeCharacters(ids, [this, ids](bool ok) {
    if (!ok) dirty_.insert(ids.begin(), ids.end());
  });
}

bool AccountStore::flush() {
  saveChanged();
  // Writes may finish while completions run, and completions may queue more.
  do db_.drain();
  while (loop_.runPending() > 0);
  // A failed save has put its ids back by now, because the loop ends only after a round in which
  // no completion ran.
  return dirty_.empty();
}

void AccountStore::writeAccount(const Account& a, std::function<void(bool)> then) { submit({rowOf(a)}, std::move(then)); }

void AccountStore::writeCharacters(const std::vector<int32_t>& ids, std::function<void(bool)> then) {
  std::vector<RowWrite> rows;
  for (int32_t id : ids)
    if (const auto found = characters_.find(id); found != characters_.end())
      rows.emplace_back(CharacterRow{found->second.accountId, found->second.record});
  submit(std::move(rows), std::move(then));
}

void AccountStore::submit(std::vector<RowWrite> rows, std::function<void(bool)> then) {
  // The database calls back with an error text, empty on success, and the outcome is posted to the
  // loop, where the maps may be touched. alive is weak, so a posted completion can tell that the
  // store is gone. noteWrite() comes before then, so healthy() is up to date when done runs.
  db_.write(std::move(rows), [this, alive = std::weak_ptr<bool>(alive_), then = std::move(then)](const std::string& error) {
    loop_.post([this, alive, then, error] {
      if (alive.expired()) return;
      noteWrite(error);
      then(error.empty());
    });
  });
}

void AccountStore::noteWrite(const std::string& error) {
  if (!error.empty() && healthy_) {
    healthy_ = false;
    log_.error("saving accounts failed: " + error + " (nothing more is confirmed to players until saving works again)");
  } else if (error.empty() && !healthy_) {
    healthy_ = true;
    log_.info("saving accounts works again");
  }
}

}  // namespace kvo::server
