#pragma once
// The accounts and characters on disk: one SQLite database (WAL, full sync), one row per
// account and per character (schema in docs/formats.md). Reads happen once at start on the
// calling thread; every change after that is a transaction on the writer thread of its own,
// so the event loop never waits on the disk. done() reports each transaction once it is
// durable or has failed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "CharacterRecord.h"
#include "PasswordHash.h"

struct sqlite3;

namespace kvo::server {

struct AccountRow {
  int64_t id = 0;
  std::string name;
  bool guest = false;
  PasswordHash password;
};

struct CharacterRow {
  int64_t accountId = 0;
  CharacterRecord record;
};

struct AccountSnapshot {
  std::vector<AccountRow> accounts;
  std::vector<CharacterRow> characters;  // by id
};

// Rows written together in one transaction; a row updates the one with its id.
using RowWrite = std::variant<AccountRow, CharacterRow>;

class AccountDb {
 public:
  // Called on the writer thread: an empty error means the rows are durable.
  using Done = std::function<void(const std::string& error)>;

  // Opens or creates the database file (an empty path: a database in memory, for the fuzz
  // targets). maxPages > 0 caps its size in pages, so tests can make the disk fill up.
  // Throws std::runtime_error naming the file when it cannot be opened or is not ours.
  explicit AccountDb(const std::filesystem::path& file, int64_t maxPages = 0);
  ~AccountDb();  // writes what is queued, then stops the writer
  AccountDb(const AccountDb&) = delete;
  AccountDb& operator=(const AccountDb&) = delete;

  // Before the first write(): everything stored.
  AccountSnapshot load();
  // Before the first write(): true once an accounts.json was imported.
  bool imported();
  // Before the first write(): the whole snapshot in one transaction, marked as imported from
  // `source`. Throws std::runtime_error when it fails (nothing is kept then).
  void importSnapshot(const AccountSnapshot& snapshot, const std::string& source);

  // Queues one transaction.
  void write(std::vector<RowWrite> rows, Done done);
  // Returns once everything queued before the call has been written or has failed.
  void drain();

 private:
  struct Job {
    std::vector<RowWrite> rows;
    Done done;
  };
  void run();
  std::string commit(const std::vector<RowWrite>& rows);
  void exec(const char* sql);

  sqlite3* db_ = nullptr;
  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  bool busy_ = false, stopping_ = false;
  std::thread writer_;
};

}  // namespace kvo::server
