// An accounts.json of any bytes: refused with a reason, or imported whole into a database
// (in memory) that then loads into the accounts the server keeps.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "AccountDb.h"
#include "AccountImport.h"
#include "AccountStore.h"
#include "CompletionQueue.h"
#include "ServerLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvo::server;
  AccountSnapshot snapshot;
  try {
    snapshot = parseAccountsJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  AccountDb db({});
  db.importSnapshot(snapshot, "fuzz");
  CompletionQueue loop;
  ServerLog log(LogLevel::Error);
  AccountStore store(db, loop, log);
  store.load();
  if (store.accountCount() != snapshot.accounts.size()) __builtin_trap();
  for (const auto& c : snapshot.characters)
    if (!store.character(c.record.id)) __builtin_trap();
  return 0;
}
