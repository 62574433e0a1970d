#pragma once
// Accounts and their characters, kept in memory and saved as one JSON file in the data dir
// (written atomically). Passwords are stored only as salted PBKDF2 hashes; guest accounts
// have none.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PasswordHash.h"

namespace kvo::server {

struct CharacterRecord {
  int32_t id = 0;
  std::string name;
  int8_t gender = 0;
  int16_t head = 0, body = 0, leg = 0;
  int mapId = 0;
  int16_t x = 0, y = 0;
  int64_t power = 0;
};

struct Account {
  std::string name;
  bool guest = false;
  PasswordHash password;
  std::vector<int32_t> characters;  // ids, in creation order
};

class AccountStore {
 public:
  static constexpr size_t MAX_CHARACTERS = 3;

  // file: the JSON file; iterations: PBKDF2 rounds for new passwords.
  AccountStore(std::filesystem::path file, int iterations) : file_(std::move(file)), iterations_(iterations) {}

  // Reads the file when it exists; throws std::runtime_error for a file that cannot be
  // read or parsed, so a damaged file is never overwritten with an empty store.
  void load();
  // Throws std::runtime_error when the file cannot be written; the old file then stays.
  void save() const;

  // Names are matched without regard to ASCII case.
  Account* find(std::string_view name);
  // Throws std::invalid_argument when the name is taken.
  Account& create(std::string_view name, std::string_view password);
  // A guest account with a fresh random name.
  Account& createGuest();
  // Turns a guest account into an ordinary one under a new name and password.
  void upgradeGuest(Account& guest, std::string_view name, std::string_view password);
  bool verify(const Account& account, std::string_view password) const;

  CharacterRecord* character(int32_t id);
  bool characterNameTaken(std::string_view name) const;
  CharacterRecord& addCharacter(Account& account, CharacterRecord record);

  size_t accountCount() const { return accounts_.size(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  static std::string key(std::string_view name);

  std::filesystem::path file_;
  int iterations_;
  std::map<std::string, std::unique_ptr<Account>> accounts_;  // by key(name)
  std::map<int32_t, CharacterRecord> characters_;
  int32_t nextCharacterId_ = 1;
};

}  // namespace kvo::server
