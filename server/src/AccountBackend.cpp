/*
 * Assembles the account side in order: open the database, bring in an old accounts.json, then load
 * the store, so imported rows arrive like stored ones.
 */
#include "AccountBackend.h"

#include "AccountImport.h"

namespace kvo::server {

namespace {

std::filesystem::path databaseFile(const ServerConfig& config) {
  if (config.dataDir.empty()) return {};
  std::filesystem::create_directories(config.dataDir);
  return config.dataDir / "accounts.db";
}

}  // namespace

AccountBackend::AccountBackend(const ServerConfig& config, const ServerLog& log)
    : db_(databaseFile(config), config.accountDbMaxPages),
      store_(db_, completions_, log),
      hashes_(config.hashThreads, completions_) {
  if (!config.dataDir.empty()) {
    const std::string imported = importAccountsOnce(db_, config.dataDir / "accounts.json");
    if (!imported.empty()) log.info(imported);
  }
  store_.load();
}

void AccountBackend::settle() {
  // Completions may queue further writes, so draining repeats until a pass runs none.
  do db_.drain();
  while (completions_.runPending() > 0);
}

}  // namespace kvo::server
