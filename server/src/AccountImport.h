#pragma once
// The one-time move from the accounts.json of earlier servers into the account database.
#include <filesystem>
#include <string>
#include <string_view>

#include "AccountDb.h"

namespace kvo::server {

// An accounts.json as earlier servers wrote it. Throws std::runtime_error saying what is
// wrong with a file that does not parse or does not fit together; nothing is half read.
AccountSnapshot parseAccountsJson(std::string_view text);

// When `json` exists and the database has imported nothing yet: imports it in one
// transaction, then renames it to `json` + ".imported" as the backup. A file that was
// imported before but not yet renamed is only renamed. Returns what it did for the log
// (empty when there was nothing to do); throws std::runtime_error when the file is damaged
// (the start stops, nothing is overwritten) or cannot be moved.
std::string importAccountsOnce(AccountDb& db, const std::filesystem::path& json);

}  // namespace kvo::server
