#pragma once
// What the accounts stand on, built in order: the queue that brings finished work back to
// the event loop, the account database with its writer thread, the accounts in memory and
// the password workers.
#include "AccountDb.h"
#include "AccountStore.h"
#include "CompletionQueue.h"
#include "HashPool.h"
#include "ServerConfig.h"
#include "ServerLog.h"

namespace kvo::server {

class AccountBackend {
 public:
  // Opens DATA_DIR/accounts.db (importing an accounts.json found there once) and loads it;
  // an empty data dir keeps everything in memory. Throws std::runtime_error naming the file.
  AccountBackend(const ServerConfig& config, const ServerLog& log);

  CompletionQueue& completions() { return completions_; }
  AccountStore& store() { return store_; }
  HashPool& hashes() { return hashes_; }
  // Runs completions until no write is left (with hashThreads 0, no hash either): drives
  // the accounts without an event loop (unit tests, fuzz targets).
  void settle();
  // Waits until the database writer has done what it was given; its completions wait too.
  void drainWrites() { db_.drain(); }

 private:
  CompletionQueue completions_;
  AccountDb db_;
  AccountStore store_;
  HashPool hashes_;
};

}  // namespace kvo::server
