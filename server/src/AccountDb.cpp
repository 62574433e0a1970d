/*
 * Stores accounts and characters through one SQLite connection that is used in two phases: first
 * by the caller's thread, for opening, loading and importing, then by the writer thread once
 * write() has queued a job. A job goes from write() through queue_ to run(), which commits it as
 * one transaction and hands the error text, empty on success, to its done callback. mutex_ guards
 * the queue and the busy_ and stopping_ flags, and during the first phase the connection too.
 */
#include "AccountDb.h"

#include <sqlite3.h>

#include <stdexcept>

#include "CharacterFields.h"
#include "NameRules.h"

namespace kvo::server {

namespace {

// Stored in the file as user_version. A file with a higher number is refused; a new one reads 0
// and is stamped with this value.
constexpr int SCHEMA_VERSION = 1;

// Runs at every open, so each statement must tolerate what already exists. Account name keys are
// unique in the database itself, while character name keys carry no such constraint here.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  guest INTEGER NOT NULL,
  salt TEXT NOT NULL,
  hash TEXT NOT NULL,
  iterations INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS characters (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  record TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS characters_by_account ON characters (account_id, id);
)sql";

// Owns one prepared statement and finalizes it on scope exit, also when step() throws. Parameters
// count from 1, result columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("cannot prepare a query: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once. Temporaries such as the name key in
    // writeRow are gone before step() runs, so a borrowed pointer would dangle.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW or SQLITE_DONE; throws for anything else.
  int step() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    return rc;
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    // The text is fetched before its byte count, because the fetch may convert the value and
    // change its length. SQL NULL comes back as an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void writeRow(sqlite3* db, const AccountRow& a) {
  // An update by id: a name that clashes with another row fails instead of replacing it.
  Statement s(db,
              "INSERT INTO accounts (id, name, name_key, guest, salt, hash, iterations) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
              "ON CONFLICT (id) DO UPDATE SET name = ?2, name_key = ?3, guest = ?4, salt = ?5, hash = ?6, iterations = ?7");
  s.bind(1, a.id).bind(2, a.name).bind(3, accountNameKey(a.name)).bind(4, a.guest ? 1 : 0);
  s.bind(5, a.password.saltHex).bind(6, a.password.hashHex).bind(7, a.password.iterations).step();
}

void writeRow(sqlite3* db, const CharacterRow& c) {
  Statement s(db,
              "INSERT INTO characters (id, account_id, name, name_key, record) VALUES (?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT (id) DO UPDATE SET account_id = ?2, name = ?3, name_key = ?4, record = ?5");
  // The id, owner and name live in columns; the remaining fields go into record as JSON text.
  // load() puts the two halves together again.
  s.bind(1, c.record.id).bind(2, c.accountId).bind(3, c.record.name).bind(4, characterNameKey(c.record.name));
  s.bind(5, characterFields(c.record).dump()).step();
}

}  // namespace

AccountDb::AccountDb(const std::filesystem::path& file, int64_t maxPages)
    : name_(file.empty() ? std::string(":memory:") : file.string()) {
  // NOMUTEX turns off SQLite's own locking of the connection, so the rule that one thread at a
  // time uses it has to be kept by this class.
  if (sqlite3_open_v2(name_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle that holds the message, so the text is copied before
    // the close.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + name_ + ": " + why);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // A transaction is confirmed to the player only once it survives a power cut.
    exec("PRAGMA synchronous=FULL");
    // The version is checked before the tables are created or the number is stamped. This query is
    // local to the try block, so unwinding finalizes it before the handler closes the connection.
    Statement version(db_, "PRAGMA user_version");
    version.step();
    const int64_t found = version.integer(0);
    if (found > SCHEMA_VERSION)
      throw std::runtime_error("written by a newer server (schema " + std::to_string(found) + ")");
    exec(SCHEMA);
    exec(("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
    if (maxPages > 0) exec(("PRAGMA max_page_count=" + std::to_string(maxPages)).c_str());
  } catch (const std::exception& e) {
    // The destructor does not run for an object whose constructor threw, so the connection is
    // closed here.
    sqlite3_close(db_);
    throw std::runtime_error("account database " + name_ + ": " + e.what());
  }
  writer_ = std::thread([this] { run(); });
}

AccountDb::~AccountDb() {
  {
    // Setting the flag under the lock keeps the writer from missing the wake between testing its
    // condition and going to sleep. The join must precede the close, since run() still writes the
    // remaining jobs.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  sqlite3_close(db_);
}

void AccountDb::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error(why);
  }
}

AccountSnapshot AccountDb::load() {
  std::lock_guard lock(mutex_);
  AccountSnapshot snapshot;
  try {
    Statement accounts(db_, "SELECT id, name, guest, salt, hash, iterations FROM accounts ORDER BY id");
    while (accounts.step() == SQLITE_ROW) {
      AccountRow a;
      a.id = accounts.integer(0);
      a.name = accounts.text(1);
      a.guest = accounts.integer(2) != 0;
      a.password = PasswordHash{accounts.text(3), accounts.text(4), static_cast<int>(accounts.integer(5))};
      snapshot.accounts.push_back(std::move(a));
    }
    Statement characters(db_, "SELECT id, account_id, name, record FROM characters ORDER BY id");
    while (characters.step() == SQLITE_ROW) {
      CharacterRow c;
      const int64_t id = characters.integer(0);
      // Checked while still 64 bits wide, because the record keeps the id in 32 bits and the cast
      // below could turn a bad id into another valid one.
      if (id < 1 || id > MAX_CHARACTER_ID) throw std::runtime_error("character id " + std::to_string(id) + " out of range");
      c.record.id = static_cast<int32_t>(id);
      c.accountId = characters.integer(1);
      c.record.name = characters.text(2);
      try {
        readCharacterFields(nlohmann::json::parse(characters.text(3)), c.record);
      } catch (const std::exception& e) {
        throw std::runtime_error("character " + std::to_string(id) + ": " + e.what());
      }
      snapshot.characters.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    throw std::runtime_error("account database " + name_ + ": " + e.what());
  }
  return snapshot;
}

bool AccountDb::imported() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT 1 FROM meta WHERE key = 'imported_from'");
  return s.step() == SQLITE_ROW;
}

void AccountDb::importSnapshot(const AccountSnapshot& snapshot, const std::string& source) {
  std::vector<RowWrite> rows(snapshot.accounts.begin(), snapshot.accounts.end());
  rows.insert(rows.end(), snapshot.characters.begin(), snapshot.characters.end());
  // commit() takes no lock itself: here the caller holds mutex_, while run() calls it with the
  // mutex released.
  std::lock_guard lock(mutex_);
  const std::string error = commit(rows);
  if (!error.empty()) throw std::runtime_error("cannot import " + source + " into " + name_ + ": " + error);
  Statement mark(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('imported_from', ?1)");
  mark.bind(1, source).step();
}

void AccountDb::write(std::vector<RowWrite> rows, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(rows), std::move(done)});
  }
  wake_.notify_one();
}

void AccountDb::drain() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: run() removes a job before writing it, and busy_ covers that
  // gap. A done callback must not call drain(), as it would wait for its own job to end.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string AccountDb::commit(const std::vector<RowWrite>& rows) {
  try {
    // IMMEDIATE takes the write lock at the start, so a busy database shows up here, before a row
    // is written and with nothing to roll back.
    exec("BEGIN IMMEDIATE");
  } catch (const std::exception& e) {
    return e.what();
  }
  try {
    for (const auto& row : rows) std::visit([this](const auto& r) { writeRow(db_, r); }, row);
    exec("COMMIT");
    return {};
  } catch (const std::exception& e) {
    const std::string why = e.what();
    // SQLite rolls back by itself after some errors, such as a full disk. Autocommit is then on
    // again and there is no transaction left to end.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return why;
  }
}

void AccountDb::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Once writes begin, only this thread uses the connection: the disk is waited on
    // without the lock, so write() never waits for it.
    lock.unlock();
    const std::string error = commit(job.rows);
    // Called without the lock, so the callback may queue another write. busy_ is still set, so
    // drain() returns after the callback has finished.
    if (job.done) job.done(error);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace kvo::server
