#pragma once
// Accounts and their characters as the event loop sees them: all in memory, each change
// written through to the account database (AccountDb) on its writer thread. A change is in
// memory at once; its done(true) runs on the loop once it is durable, and when the write
// fails the change is undone in memory first and done(false) runs. Passwords are stored only
// as salted PBKDF2 hashes; guest accounts have none.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AccountDb.h"
#include "CharacterRecord.h"
#include "PasswordHash.h"

namespace kvo::server {

class CompletionQueue;
class ServerLog;

struct Account {
  int64_t id = 0;
  std::string name;
  bool guest = false;
  PasswordHash password;
  std::vector<int32_t> characters;  // ids, in creation order
  bool pending = false;             // created or renamed, not yet durable: nobody logs in to it
};

class AccountStore {
 public:
  static constexpr size_t MAX_CHARACTERS = 3;
  // Runs on the loop: true once the change is on disk.
  using Done = std::function<void(bool durable)>;

  AccountStore(AccountDb& db, CompletionQueue& loop, const ServerLog& log);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Reads everything from the database (before the first change). Throws
  // std::runtime_error for rows that do not fit together.
  void load();

  // Names are matched without regard to ASCII case.
  Account* find(std::string_view name);
  // The name must be free.
  Account& create(std::string_view name, PasswordHash password, Done done);
  // A guest account with a fresh random name of 128 bits.
  Account& createGuest(Done done);
  // The guest account becomes an ordinary one under a free name and a password.
  void upgradeGuest(Account& guest, std::string_view name, PasswordHash password, Done done);

  CharacterRecord* character(int32_t id);
  // Created but not yet durable: it cannot be played yet.
  bool characterPending(int32_t id) const { return pendingCharacters_.count(id) != 0; }
  bool characterNameTaken(std::string_view name) const;
  // Null when no character id is left.
  CharacterRecord* addCharacter(Account& account, CharacterRecord record, Done done);
  // The character changed (moved, fought, ...): written with the next saveChanged().
  void characterChanged(int32_t id) { dirty_.insert(id); }
  // Writes the character now; done(true) once it is durable (a pick-up confirmed to the
  // player). On failure it stays marked changed.
  void saveCharacter(int32_t id, Done done);
  // Writes every changed character in one transaction (the periodic save).
  void saveChanged();
  // At stop: writes what changed and waits for every write. False when a change could not
  // be saved (a refused registration or creation was never confirmed, so it does not count).
  bool flush();

  // False while the last write failed.
  bool healthy() const { return healthy_; }
  size_t accountCount() const { return accounts_.size(); }

 private:
  struct StoredCharacter {
    CharacterRecord record;
    int64_t accountId = 0;
  };
  Account& add(std::string_view name, PasswordHash password, bool guest, Done done);
  void writeAccount(const Account& a, std::function<void(bool)> then);
  void writeCharacters(const std::vector<int32_t>& ids, std::function<void(bool)> then);
  void submit(std::vector<RowWrite> rows, std::function<void(bool)> then);
  // On the loop: the outcome of one write, logged once per change between working and
  // failing.
  void noteWrite(const std::string& error);
  void forgetCharacter(int32_t id);

  AccountDb& db_;
  CompletionQueue& loop_;
  const ServerLog& log_;
  std::map<std::string, std::unique_ptr<Account>> accounts_;  // by accountNameKey(name)
  std::map<int32_t, StoredCharacter> characters_;
  std::map<std::string, int> characterNames_;  // characterNameKey -> how many bear it
  std::set<int32_t> pendingCharacters_, dirty_;
  int64_t nextAccountId_ = 1, nextCharacterId_ = 1;
  bool healthy_ = true;
  std::shared_ptr<bool> alive_;  // completions that outlive the store do nothing
};

}  // namespace kvo::server
