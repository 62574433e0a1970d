/*
 * Turns an old accounts.json into rows for the account database. parseAccountsJson reads the
 * characters into a map by id, then walks the accounts and hands each listed character to its
 * owner, building the full snapshot before anything is stored. importAccountsOnce wraps that with
 * the check for an earlier import, the database write and the rename of the old file, in that
 * order.
 */
#include "AccountImport.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "CharacterFields.h"
#include "NameRules.h"

namespace kvo::server {

using nlohmann::json;

namespace {

// Small enough for an int, so the cast in readPassword loses nothing.
constexpr int64_t MAX_ITERATIONS = 10'000'000;

const json& arrayMember(const json& j, const char* key) {
  const auto found = j.find(key);
  if (found == j.end() || !found->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
  return *found;
}

PasswordHash readPassword(const json& a) {
  const auto found = a.find("password");
  // An account without a password member is accepted and gets a default PasswordHash; a member of
  // another type is refused.
  if (found == a.end()) return {};
  if (!found->is_object()) throw std::runtime_error("\"password\" is not an object");
  return PasswordHash{textMember(*found, "salt"), textMember(*found, "hash"),
                      static_cast<int>(intMember(*found, "iterations", 1, MAX_ITERATIONS))};
}

std::map<int32_t, CharacterRecord> readCharacters(const json& doc) {
  std::map<int32_t, CharacterRecord> out;
  for (const auto& c : arrayMember(doc, "characters")) {
    if (!c.is_object()) throw std::runtime_error("a character is not an object");
    CharacterRecord r;
    r.id = static_cast<int32_t>(intMember(c, "id", 1, MAX_CHARACTER_ID));
    r.name = textMember(c, "name");
    try {
      readCharacterFields(c, r);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error("character " + std::to_string(r.id) + ": " + e.what());
    }
    if (!out.emplace(r.id, r).second) throw std::runtime_error("two characters with id " + std::to_string(r.id));
  }
  return out;
}

}  // namespace

AccountSnapshot parseAccountsJson(std::string_view text) {
  try {
    const json doc = json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("not a JSON object");
    auto characters = readCharacters(doc);
    AccountSnapshot snapshot;
    std::set<std::string> names;
    // The first account to list an id keeps that character. Characters that no account lists are
    // left out of the snapshot.
    std::set<int32_t> owned;
    for (const auto& a : arrayMember(doc, "accounts")) {
      if (!a.is_object()) throw std::runtime_error("an account is not an object");
      AccountRow row;
      // Ids follow the order in the file, starting at 1: with two accounts already read, the next
      // gets 3.
      row.id = static_cast<int64_t>(snapshot.accounts.size()) + 1;
      row.name = textMember(a, "name");
      // Compared by name key, so two spellings that share a key count as a repeat and stop the
      // import.
      if (row.name.empty() || !names.insert(accountNameKey(row.name)).second)
        throw std::runtime_error("an empty or repeated account name \"" + row.name + "\"");
      const auto guest = a.find("guest");
      row.guest = guest != a.end() && guest->is_boolean() && guest->get<bool>();
      row.password = readPassword(a);
      for (const auto& id : arrayMember(a, "characters")) {
        if (!id.is_number_integer()) throw std::runtime_error("a character id of " + row.name + " is not an integer");
        // The range is tested in 64 bits before narrowing; otherwise 4294967297 would become 1 and
        // pick a different character.
        const auto found = id.get<int64_t>() < 1 || id.get<int64_t>() > MAX_CHARACTER_ID
                               ? characters.end()
                               : characters.find(static_cast<int32_t>(id.get<int64_t>()));
        // Ids that name no character, or one that another account has, were never playable.
        if (found == characters.end() || !owned.insert(found->first).second) continue;
        snapshot.characters.push_back(CharacterRow{row.id, found->second});
      }
      snapshot.accounts.push_back(std::move(row));
    }
    return snapshot;
  } catch (const json::exception& e) {
    // json::exception does not derive from std::runtime_error, the type importAccountsOnce catches
    // to add the file name, so it is converted here.
    throw std::runtime_error(e.what());
  }
}

std::string importAccountsOnce(AccountDb& db, const std::filesystem::path& json) {
  std::error_code ec;
  if (!std::filesystem::exists(json, ec)) return {};
  auto backup = json;
  backup += ".imported";
  std::string said;
  // Skipped when an earlier start imported the file but did not get to rename it. Importing again
  // would write the old values over rows changed since.
  if (!db.imported()) {
    std::ifstream in(json, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + json.string());
    std::stringstream text;
    text << in.rdbuf();
    AccountSnapshot snapshot;
    try {
      snapshot = parseAccountsJson(text.str());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error("damaged account file " + json.string() + ": " + e.what());
    }
    db.importSnapshot(snapshot, json.filename().string());
    said = "imported " + std::to_string(snapshot.accounts.size()) + " accounts and " +
           std::to_string(snapshot.characters.size()) + " characters from " + json.string() + "; ";
  }
  // Comes after the import, so a failure before this point leaves the file in place for the next
  // start.
  std::filesystem::rename(json, backup, ec);
  if (ec) throw std::runtime_error("cannot keep " + json.string() + " as " + backup.string() + ": " + ec.message());
  return said + "the old file is kept as " + backup.string();
}

}  // namespace kvo::server
